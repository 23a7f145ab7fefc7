// The calculator's page, the one script that touches it (with figures.js,
// which draws the answer, the pictures and the grids for it): it reads the form
// into a state (form.js), has a worker (worker.js, made from core.js) run
// veltrano-table's run core compiled to WebAssembly on that state's
// arguments with --json and lay out the output as tables, and draws the
// tables the worker sends, or shows the message beside the field it is
// about. A link's ends are filled by end_form.js from the core's listing. Every text from the program or the user goes
// into the page as plain text (textContent), never as markup.
'use strict';
(function (V) {
  const form = document.getElementById('form');
  const tablesBox = document.getElementById('tables');
  const statusLine = document.getElementById('status');
  const formError = document.getElementById('form-error');

  // The form as a state (see form.js): a picker's value is the end it
  // picked, a number's text in the canonical form.
  function readState() {
    const state = {};
    for (const name of V.RADIO_FIELDS) state[name] = form.elements[name].value;
    const pre = [...form.querySelectorAll('input[name="pre"]:checked')].map((box) => box.value);
    state.pre = pre.length > 0 ? pre.join(',') : 'none';
    const separator = decimalSeparator();
    for (const name of V.TEXT_FIELDS.keys()) {
      const field = form.elements[name];
      state[name] = V.canonical(name, field.dataset.value ?? field.value, separator);
    }
    return state;
  }

  // Shows STATE in the form, each end's choices made for the end it names.
  function writeState(state) {
    for (const name of V.RADIO_FIELDS) {
      for (const radio of form.querySelectorAll(`input[name="${name}"]`)) radio.checked = radio.value === state[name];
    }
    const pre = state.pre.split(',');
    for (const box of form.querySelectorAll('input[name="pre"]')) box.checked = pre.includes(box.value);
    const separator = decimalSeparator();
    for (const e of V.ENDS) V.fillEnd(form, e, state[`${e}-end`], separator);
    for (const name of V.TEXT_FIELDS.keys()) {
      const field = form.elements[name];
      field.value = V.shown(name, state[name], separator);
      if (field.dataset.value !== undefined) field.dataset.value = state[name];
    }
  }

  // The values each choice of the form can take: the radio groups, the
  // generators and the prescalers.
  function choicesOf() {
    const values = (selector) => [...form.querySelectorAll(selector)].map((e) => e.value);
    const choices = { pre: values('input[name="pre"]'), generator: values('#generator option') };
    for (const name of V.RADIO_FIELDS) choices[name] = values(`input[name="${name}"]`);
    return choices;
  }

  // The separator of the browser's language, as the window takes its locale's:
  // one printable ASCII character, or '.' where it is not. The first number
  // format of a page takes some ten milliseconds to make, so the languages
  // browsers report most often are looked up in SEPARATORS (what Intl gives
  // for each, which the page's tests hold it to); any other is found with
  // Intl once and kept for the language it was found for.
  const SEPARATORS = new Map([
    ...['en', 'en-US', 'en-GB', 'en-CA', 'en-AU', 'en-IN', 'de-CH', 'es-MX', 'es-419', 'ja', 'ja-JP',
      'zh', 'zh-CN', 'zh-TW', 'ko', 'ko-KR', 'he', 'hi', 'th', 'ms'].map((tag) => [tag, '.']),
    ...['de', 'de-DE', 'de-AT', 'fr', 'fr-FR', 'fr-CA', 'fr-CH', 'fr-BE', 'es', 'es-ES', 'it', 'it-IT',
      'pt', 'pt-BR', 'pt-PT', 'nl', 'nl-NL', 'nl-BE', 'ru', 'ru-RU', 'pl', 'pl-PL', 'sv', 'sv-SE', 'tr',
      'tr-TR', 'cs', 'cs-CZ', 'da', 'da-DK', 'fi', 'fi-FI', 'nb', 'nb-NO', 'no', 'uk', 'uk-UA', 'hu',
      'ro', 'el', 'id', 'vi', 'bg', 'hr', 'sk', 'sl', 'lt', 'lv', 'et', 'ca', 'sr'].map((tag) => [tag, ',']),
  ]);
  V.SEPARATORS = SEPARATORS;
  let separatorOf = { language: null, sep: '.' };
  function decimalSeparator() {
    const language = navigator.language;
    if (SEPARATORS.has(language)) return SEPARATORS.get(language);
    if (separatorOf.language === language) return separatorOf.sep;
    const part = new Intl.NumberFormat(language).formatToParts(1.5).find((p) => p.type === 'decimal');
    const found = part ? part.value : '.';
    const sep = /^[\x21-\x7e]$/.test(found) ? found : '.';
    separatorOf = { language, sep };
    return sep;
  }

  // --- The run core ---------------------------------------------------------
  // The core runs in a worker (worker.js, in core.js), so that no request,
  // however large, holds up the page: the page sends the form's state and
  // draws the slices of tables the worker answers with, one task each. A new
  // input while the worker is still working out the last one ends that
  // worker and starts a fresh one; so does a core that throws.
  // The first worker is started by core.js, the others as core.js starts
  // them (Veltrano.newWorker).
  // The worker: {worker, ready (it has made its module), busy (a run sent to
  // it is not answered yet)}.
  let core = null;
  // The run to send once the worker is ready, or null.
  let queued = null;
  // The id of the latest run asked for; an answer to any other is dropped.
  let latest = 0;
  // What the latest run's answer is handed to: answer(message).
  let onAnswer = () => {};
  // What start() awaits: the first worker's 'ready' or 'failed'.
  let started = null;

  function newWorker() {
    const first = V.firstWorker;
    V.firstWorker = null;
    const worker = first ? first.worker : V.newWorker();
    const made = { worker, ready: false, busy: false };
    worker.onmessage = ({ data }) => {
      if (core !== made) return;
      if (data.type === 'ready' || data.type === 'failed') {
        made.ready = data.type === 'ready';
        if (started !== null) {
          started(data);
          started = null;
        } else if (!made.ready) {
          statusLine.textContent = `The calculator could not start again: ${data.error}`;
        }
        if (made.ready && queued !== null) { send(queued); queued = null; }
        return;
      }
      if (data.id !== latest) return;
      made.busy = false;
      if (data.type === 'fault') replaceCore();
      onAnswer(data);
    };
    // An error the worker does not catch (out of memory, say) ends it: the
    // run it had is answered as a fault.
    worker.onerror = (event) => {
      event.preventDefault();
      if (core !== made) return;
      if (!made.ready) {
        const failed = { type: 'failed', error: event.message || 'the worker stopped' };
        if (started !== null) { started(failed); started = null; }
        else statusLine.textContent = `The calculator could not start again: ${failed.error}`;
        return;
      }
      replaceCore();
      onAnswer({ id: latest, type: 'fault', error: event.message || 'the worker stopped' });
    };
    // What the first worker sent before the page took it, in order, once
    // the worker made is the page's core.
    if (first) {
      queueMicrotask(() => {
        for (const event of first.early) (event.type === 'error' ? worker.onerror : worker.onmessage)(event);
      });
    }
    return made;
  }

  function replaceCore() {
    if (core !== null) core.worker.terminate();
    core = newWorker();
  }

  function send(request) {
    core.busy = request.type === 'run';
    core.worker.postMessage(request);
  }

  // Gives up the run asked for last, if any: its answer is dropped (its
  // handler told {type: 'superseded'}) and its worker ended where it is
  // still working it out.
  function giveUp() {
    const previous = onAnswer;
    onAnswer = () => {};
    latest++;
    queued = null;
    if (core.busy) replaceCore();
    previous({ type: 'superseded' });
  }

  // Asks the worker for a run of REQUEST, whose answers go to ANSWER, in
  // place of the run asked for before: the run's id.
  function askRun(request, answer) {
    giveUp();
    request.id = ++latest;
    onAnswer = answer;
    if (core.ready) send(request); else queued = request;
    return request.id;
  }

  // The output of STATE with FORMAT (see argumentsOf, form.js) from a worker
  // of its own (a download waits for no input; nor does the code, shell.js):
  // {status, text}, or {fault}.
  function textOf(state, format) {
    return new Promise((done) => {
      const worker = V.newWorker();
      const finish = (outcome) => { worker.terminate(); done(outcome); };
      worker.onmessage = ({ data }) => {
        if (data.type === 'ready') worker.postMessage({ type: 'text', id: 0, state, format, separator: decimalSeparator() });
        else if (data.type === 'text') finish(data);
        else finish({ fault: data.error });
      };
      worker.onerror = (event) => { event.preventDefault(); finish({ fault: event.message }); };
    });
  }

  V.textOf = textOf;

  // What was thrown, for a message: an Error's name and message, any other
  // value as its text.
  function describe(error) {
    if (error instanceof Error) return `${error.name}: ${error.message}`;
    try {
      return `the value ${String(error)} was thrown`;
    } catch {
      return 'a value was thrown';
    }
  }

  // --- Drawing the tables ---------------------------------------------------
  let tableCount = 0;
  function makeTable(caption, head) {
    const box = document.createElement('div');
    box.className = 'scroll';
    box.tabIndex = 0;
    box.setAttribute('role', 'region');
    const table = document.createElement('table');
    const cap = table.createCaption();
    cap.id = `table-caption-${++tableCount}`;
    cap.textContent = caption;
    box.setAttribute('aria-labelledby', cap.id);
    const thead = table.createTHead();
    const hr = thead.insertRow();
    for (const h of head) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = h;
      hr.appendChild(th);
    }
    table.createTBody();
    box.appendChild(table);
    V.addTableCopy(box);
    return box;
  }

  // ROW's cells (th for the first, td for the others) in TR, as texts.
  function fillRow(tr, row, rowHead, dataCell) {
    row.forEach((text, n) => {
      const cell = (n === 0 ? rowHead : dataCell).cloneNode(false);
      cell.textContent = text;
      tr.appendChild(cell);
    });
  }

  // Makes the rows of TABLE from its row FROM on show ROWS: cells whose text
  // is unchanged are left as they are, so that the browser lays out again
  // only what changed.
  function updateRows(table, rows, from) {
    const body = table.tBodies[0];
    const rowHead = document.createElement('th');
    rowHead.scope = 'row';
    const dataCell = document.createElement('td');
    rows.forEach((row, n) => {
      const tr = body.rows[from + n];
      if (tr === undefined || tr.cells.length !== row.length) {
        const fresh = document.createElement('tr');
        fillRow(fresh, row, rowHead, dataCell);
        if (tr === undefined) body.appendChild(fresh); else tr.replaceWith(fresh);
        return;
      }
      // A cell's text node is changed in place (an empty cell has none).
      row.forEach((text, c) => {
        const cell = tr.cells[c];
        const node = cell.firstChild;
        if (node === null) {
          if (text !== '') cell.textContent = text;
        } else if (node.data !== text) {
          node.data = text;
        }
      });
    });
  }

  const sameList = (a, b) => a.length === b.length && a.every((x, n) => x === b[n]);

  // Removes the children of BOX from number N on, in one step.
  function removeFrom(box, n) {
    if (box.children.length <= n) return;
    const range = document.createRange();
    range.setStartBefore(box.children[n]);
    range.setEndAfter(box.lastChild);
    range.deleteContents();
  }

  // The table boxes drawn, in order, held GROUP to a group box of their
  // own: a group out of the window is skipped whole (see .group in
  // style.css), so that the browser's work for a frame follows the groups,
  // not the tables, however many tables an output has.
  const GROUP = 64;
  const boxes = [];
  const groups = [];

  // The groups no longer shown, hidden at once and removed a few at a time
  // (see sweep): removing a very large result's elements takes the browser
  // longer than a frame.
  const stale = [];

  // Puts the table box FRESH at place N, N at most the number drawn.
  function placeBox(n, fresh) {
    if (n < boxes.length) {
      boxes[n].replaceWith(fresh);
    } else {
      const g = Math.floor(n / GROUP);
      if (g === groups.length) {
        const group = document.createElement('div');
        group.className = 'group';
        if (g === 0) tablesBox.prepend(group); else groups[g - 1].after(group);
        groups.push(group);
      }
      groups[g].appendChild(fresh);
    }
    boxes[n] = fresh;
  }

  // Takes away the table boxes from number N on: those of a group still
  // shown at once, whole groups as stale.
  function removeBoxesFrom(n) {
    if (n >= boxes.length) return;
    const keep = Math.ceil(n / GROUP);
    if (n % GROUP !== 0) removeFrom(groups[keep - 1], n % GROUP);
    for (const group of groups.slice(keep)) {
      group.classList.add('stale');
      stale.push(group);
    }
    boxes.length = n;
    groups.length = keep;
  }

  // Removes the stale groups, as many at a time as fit in a few
  // milliseconds, one task each time; then DONE().
  function sweep(done) {
    const begun = performance.now();
    while (stale.length > 0 && performance.now() - begun < 8) stale.pop().remove();
    if (stale.length === 0) done(); else setTimeout(() => sweep(done), 0);
  }

  // Draws one piece of a slice (see worker.js): a table drawn with the same
  // head at the same place keeps its elements and has its caption and rows
  // updated; any other is made anew. The piece that ends a table removes
  // the rows it no longer has.
  // A table of a kind (see tables.js) is marked so; a grid gets its sort
  // buttons and its cells' shading (figures.js).
  function drawPiece({ table: n, caption, head, rows, from, count, kind }) {
    let table = n < boxes.length ? boxes[n].firstChild : null;
    if (from === 0 && !(table && table.dataset.kind === kind && sameList([...table.tHead.rows[0].cells].map((c) => c.textContent), head))) {
      const fresh = makeTable(caption, head);
      placeBox(n, fresh);
      table = fresh.firstChild;
      if (kind) V.setUpTable(table, kind);
    } else if (from === 0 && table.caption.textContent !== caption) {
      table.caption.textContent = caption;
    }
    updateRows(table, rows, from);
    if (from + rows.length === count) removeFrom(table.tBodies[0], count);
    if (kind) V.shadeGrid(table, kind, from, rows.length);
  }

  // --- Messages -------------------------------------------------------------
  // The state of the result shown, or null.
  let lastGood = null;

  function clearErrors() {
    for (const p of form.querySelectorAll('.error')) p.textContent = '';
    for (const el of form.querySelectorAll('[aria-invalid]')) el.removeAttribute('aria-invalid');
  }

  // MESSAGE beside FIELD's input (null: beside the whole form), which is
  // marked as invalid.
  function showMessage(field, message) {
    clearErrors();
    const slot = field && document.getElementById(`${field}-error`);
    (slot || formError).textContent = message;
    const input = field && form.elements[field];
    if (input && input instanceof HTMLElement) input.setAttribute('aria-invalid', 'true');
  }

  // (The form's elements only: a query of the whole page would walk every
  // cell of the tables.)
  function showGroups(state) {
    for (const el of form.querySelectorAll('[data-views]')) {
      el.hidden = !V.GROUPS[el.dataset.views](state);
    }
  }

  // The time spent drawing the slices of the result being drawn, in ms.
  let drawTime = 0;

  // Shows the form's state: its fields, and its result or its message; what
  // the core throws is a message too, the last result kept. The result comes
  // from the worker and is drawn a slice at a time; body[data-pending] is set
  // until it is all shown, and the event 'veltrano-shown' (detail: {work,
  // state}, the ms spent drawing it and the state drawn) marks the end of a
  // result drawn. Resolves to 'drawn', 'message' or 'fault' once the state is
  // shown, or to 'superseded' where a later input came first. QUIET: a message or a fault is not
  // shown.
  // How the result of an input is kept in the history (see recompute):
  // 'push' a new entry, 'replace' the one shown.
  // Whether an input asked for a history entry that no result drawn has
  // taken yet (its run gave way to a later input's).
  let entryAsked = false;
  function recompute({ quiet = false, history: entry = 'replace' } = {}) {
    if (entry === 'push') entryAsked = true;
    const state = readState();
    showGroups(state);
    document.body.dataset.pending = 'true';
    return new Promise((resolve) => {
      let finished = false;
      const finish = (how) => {
        if (finished) return;
        finished = true;
        if (how !== 'superseded') delete document.body.dataset.pending;
        resolve(how);
      };
      const nul = V.nulField(state);
      if (nul !== null) {
        giveUp();
        if (!quiet) showMessage(nul, V.NUL_MESSAGE);
        finish('message');
        return;
      }
      const id = askRun({ type: 'run', state, good: lastGood && lastGood.state, separator: decimalSeparator() }, (answer) => {
        try {
          if (answer.type === 'superseded') { finish('superseded'); return; }
          if (answer.type === 'fault') {
            if (!quiet) showMessage(null, `The calculator failed on this input (${answer.error}); the last result is kept.`);
            finish('fault');
            return;
          }
          if (answer.type === 'message') {
            if (!quiet) showMessage(answer.field, answer.text);
            finish('message');
            return;
          }
          // The next slice is made while this one is drawn.
          if (!answer.last) send({ type: 'more', id });
          const begun = performance.now();
          if (answer.first) {
            // The state is good.
            drawTime = 0;
            clearErrors();
            lastGood = { state };
            const hash = V.stateToHash(state);
            if (entryAsked && hash !== location.hash) history.pushState(null, '', hash);
            else history.replaceState(null, '', hash);
            entryAsked = false;
            V.showAnswer(answer.answer);
            statusLine.textContent = answer.total > answer.tables
              ? `The first ${answer.tables} of ${answer.total} tables are shown; the downloads hold all of them.`
              : '';
          }
          for (const piece of answer.pieces) drawPiece(piece);
          if (answer.last) removeBoxesFrom(answer.tables);
          drawTime += performance.now() - begun;
          if (!answer.last) return;
          sweep(() => {
            if (finished) return;
            document.dispatchEvent(new CustomEvent('veltrano-shown', { detail: { work: drawTime, state } }));
            finish('drawn');
          });
        } catch (error) {
          showMessage(null, `The page failed on this input (${describe(error)}); the last result is kept.`);
          finish('fault');
        }
      });
    });
  }

  function download(name, type, text) {
    const url = URL.createObjectURL(new Blob([text], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }

  // The output of the result shown with FORMAT, saved as NAME of TYPE.
  async function save(name, type, format) {
    if (lastGood === null) return;
    const outcome = await textOf(lastGood.state, format);
    if (outcome.status === 0) download(name, type, outcome.text);
    else showMessage(null, `The file could not be made (${outcome.fault || outcome.text}).`);
  }

  // The listeners come first, so that the page answers whatever the first
  // run does; the first result is that of the address, or where it fails,
  // its message over the defaults' result.
  async function start() {
    // An input that changes the result adds an entry to the history, but
    // typing on in the same text field replaces it: Back goes to the state
    // before that field's text was changed, not to each keystroke. A field
    // left (change) or another field begins a new entry.
    let typing = null;
    form.addEventListener('input', (event) => {
      const field = event.target;
      if (field.getAttribute('role') === 'combobox') return;
      const text = field.tagName === 'INPUT' && field.type === 'text';
      const entry = text && typing === field ? 'replace' : 'push';
      typing = text ? field : null;
      recompute({ history: entry });
    });
    form.addEventListener('change', () => { typing = null; });
    // Another end keeps none of the choices of the one before.
    form.addEventListener('veltrano-pick', (event) => {
      typing = null;
      const e = event.target.id[0];
      for (const f of ['mode', 'clock', 'setting', 'receiver']) form.elements[`${e}-${f}`].value = '';
      V.fillEnd(form, e, event.target.dataset.value, decimalSeparator());
      recompute({ history: 'push' });
    });
    form.addEventListener('submit', (event) => { event.preventDefault(); recompute(); });
    document.getElementById('download-csv').addEventListener('click', () => save('veltrano.csv', 'text/csv', '--csv'));
    document.getElementById('download-json').addEventListener('click', () => save('veltrano.json', 'application/json', '--json'));
    const first = await new Promise((resolve) => {
      started = resolve;
      core = newWorker();
    });
    if (first.type === 'failed') throw new Error(first.error);
    // An address without a state shows the form's defaults: the worker
    // works their run out while the page fills the form from its listing,
    // in a task of its own (a message reaches the worker once the task
    // that sent it has ended).
    if (location.hash === '') {
      try {
        core.worker.postMessage({ type: 'guess', state: readState(), separator: decimalSeparator() });
        await new Promise((resume) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = resume;
          channel.port2.postMessage(null);
        });
      } catch {
        // No guess: the first run is worked out when it is asked for.
      }
    }
    V.setViews(first.views);
    V.setListing(first.listing);
    const select = form.elements.generator;
    for (const { name, title } of V.setGenerators(first.generators)) {
      select.appendChild(new Option(`${name}: ${title}`, name));
    }
    select.value = 'avr';
    V.fillFrame(form);
    for (const e of V.ENDS) {
      const picker = form.elements[`${e}-end`];
      picker.dataset.value = picker.value;
      V.makePicker(picker, document.getElementById(`${e}-end-list`), document.getElementById(`${e}-end-count`));
      V.fillEnd(form, e, picker.value, decimalSeparator());
      for (const f of ['mode', 'clock']) form.elements[`${e}-${f}`].value = form.elements[`${e}-${f}`].dataset.default || '';
    }
    const defaults = readState();
    // The state of an address, shown; where it fails, its message over the
    // defaults' result (QUIET for the first address of the page).
    async function showAddress(first) {
      const { state: asked, unknown } = V.stateFromHash(location.hash, defaults, choicesOf());
      writeState(asked);
      const shown = await recompute({ quiet: first });
      if (first && (shown === 'message' || shown === 'fault')) {
        writeState(defaults);
        if (await recompute() !== 'superseded') {
          writeState(asked);
          await recompute();
        }
      }
      if (unknown.length > 0 && formError.textContent === '') formError.textContent = V.unknownChoicesMessage(unknown);
    }
    // Back, Forward and an address typed or pasted show the address's state;
    // the page's own entries change no address this way.
    const addressChanged = () => {
      if (location.hash === V.stateToHash(readState())) return;
      typing = null;
      entryAsked = false;
      showAddress(false);
    };
    window.addEventListener('popstate', addressChanged);
    window.addEventListener('hashchange', addressChanged);
    await showAddress(true);
    for (const id of ['download-csv', 'download-json']) document.getElementById(id).disabled = false;
    document.body.dataset.ready = 'true';
    performance.mark('veltrano-ready');
  }

  start().catch((error) => {
    statusLine.textContent = `The calculator could not start: ${describe(error)}`;
  });
})(globalThis.Veltrano = globalThis.Veltrano || {});
