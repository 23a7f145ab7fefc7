// The calculator's worker: veltrano-table's run core (veltrano.js) on a thread
// of its own, with the form's arguments (form.js), the JSON reader (json.js)
// and the tables (tables.js) beside it, none of which touches a page. It is
// core.js, which holds all of them and the module's bytes (see
// core_source.cmake).
//
// Once started it posts {type: 'ready', generators, views, listing} (the
// texts of veltrano_generators, veltrano_views and veltrano_listing, made at
// build time: start_texts.js), or {type: 'failed', error} where the core
// cannot start. Then:
//
//   {type: 'run', id, state, good, separator}: STATE's --json output. Answers
//     {id, type: 'message', field, text} where the core refuses it (FIELD: the
//     one field that, alone in the last good state GOOD, gives the same
//     message; else null), {id, type: 'fault', error} where the core threw
//     (the worker is then of no further use), or the output's tables in
//     slices of at most SLICE_CELLS cells: {id, type: 'slice', pieces,
//     first, last, tables}, each piece {table, caption, head, rows, from,
//     count, kind} (ROWS of table number TABLE, from its row FROM, of COUNT in
//     all; KIND as tables.js gives it), the first slice with ANSWER (answer.js),
//     FIRST and LAST whether the slice begins and ends the output,
//     TABLES the number of tables drawn, TOTAL the output's (more where the
//     output has more than DRAWN_CELLS cells). The first slice comes at once,
//     each next one on {type: 'more', id}; a new 'run' drops the slices not
//     yet asked for.
//   {type: 'guess', state, separator}: the run the page expects to ask for
//     first, worked out at once and kept (no answer): a 'run' of the same
//     arguments takes its outcome. Where it throws, every later request is
//     answered as a fault.
//   {type: 'text', id, state, separator, format}: the output of STATE with
//     FORMAT ('--json', '--csv' or a list of arguments, see argumentsOf):
//     {id, type: 'text', status, text}, or a fault as above.
'use strict';
(function (V) {
  // The most cells of one slice: drawn in one task of the page, well within
  // a frame.
  const SLICE_CELLS = 5000;
  // The most cells the page draws of one output, in whole tables from the
  // first: a page of many millions of cells makes the browser's work on the
  // next input take longer than a frame, and nobody reads that many. The
  // downloads hold the whole output.
  const DRAWN_CELLS = 1000000;

  // How many of TABLES, from the first, fit in DRAWN_CELLS (at least one).
  function tablesDrawn(tables) {
    let cells = 0;
    for (let n = 0; n < tables.length; n++) {
      const [, head, rows] = tables[n];
      cells += (rows.length + 1) * Math.max(head.length, 1);
      if (cells > DRAWN_CELLS && n > 0) return n;
    }
    return tables.length;
  }

  // What was thrown, for a message: an Error's name and message, any other
  // value (a C++ exception out of the module is a WebAssembly.Exception) as
  // its text.
  function describe(error) {
    if (error instanceof Error) return `${error.name}: ${error.message}`;
    try {
      return `the value ${String(error)} was thrown`;
    } catch {
      return 'a value was thrown';
    }
  }

  let core = null;

  // The outcome of a guessed run: {key (its arguments, joined), outcome},
  // or {error} where it threw; null once taken.
  let guessed = null;
  const keyOf = (args) => args.join('\n');

  // The core's outcome for ARGS, the guessed run's where it is that one.
  function runCore(args) {
    if (guessed !== null && guessed.error !== undefined) throw guessed.error;
    if (guessed !== null && guessed.key === keyOf(args)) {
      const { outcome } = guessed;
      guessed = null;
      return outcome;
    }
    return core.run(args);
  }

  function makeCore(module) {
    const encoder = new TextEncoder();
    const textOf = module.cwrap('veltrano_text', 'string', []);
    return {
      // {status, text} of ARGS. The arguments go through the module's heap,
      // whatever their length (a text argument of cwrap's would take the
      // module's stack); an argument cannot hold a line break (the entry
      // point splits at them), so one is passed as a blank.
      run(args) {
        const bytes = encoder.encode(args.map((a) => a.replace(/[\r\n]/g, ' ')).join('\n'));
        const at = module._malloc(bytes.length + 1);
        if (at === 0) throw new Error('no memory for the arguments');
        module.HEAPU8.set(bytes, at);
        module.HEAPU8[at + bytes.length] = 0;
        const status = module._veltrano_run(at);
        module._free(at);
        return { status, text: textOf() };
      },
    };
  }

  // The field whose value gives MESSAGE for STATE: the one that, alone in
  // the good state GOOD, fails with the same message; else null.
  function fieldOfMessage(state, good, message, separator) {
    if (good === null) return null;
    for (const name of V.ALL_FIELDS) {
      if (state[name] === good[name] || state[name].includes('\0')) continue;
      const outcome = core.run(V.argumentsOf({ ...good, [name]: state[name] }, '--json', separator));
      if (outcome.status !== 0 && outcome.text === message) return name;
    }
    return null;
  }

  // The output whose slices are being sent: {id, slices (those after the
  // one at hand), tables, pieces (the slice at hand)}, or null.
  let stream = null;

  // The slices of TABLES ([caption, head, rows] each) in order, as the
  // header says.
  function* slicesOf(tables) {
    let pieces = [];
    let cells = 0;
    for (let table = 0; table < tables.length; table++) {
      const [caption, head, rows, kind] = tables[table];
      let from = 0;
      do {
        const width = Math.max(head.length, 1);
        if (from === 0) cells += head.length + 1;
        const room = Math.max(1, Math.floor((SLICE_CELLS - cells) / width));
        const part = rows.slice(from, from + room);
        pieces.push({ table, caption, head, rows: part, from, count: rows.length, kind });
        cells += part.length * width;
        from += part.length;
        if (cells >= SLICE_CELLS) {
          yield pieces;
          pieces = [];
          cells = 0;
        }
      } while (from < rows.length);
    }
    yield pieces;
  }

  // Posts the slice of the stream at hand; the last one ends the stream.
  function sendSlice() {
    const { id, slices, tables, total, pieces, first, answer } = stream;
    const ahead = slices.next();
    if (ahead.done) stream = null; else Object.assign(stream, { pieces: ahead.value, first: false });
    postMessage({ id, type: 'slice', pieces, first, last: ahead.done, tables, total, ...(first ? { answer } : {}) });
  }

  function run({ id, state, good, separator }) {
    stream = null;
    const outcome = runCore(V.argumentsOf(state, '--json', separator));
    if (outcome.status !== 0) {
      postMessage({ id, type: 'message', field: fieldOfMessage(state, good, outcome.text, separator), text: outcome.text });
      return;
    }
    const json = V.parseJson(outcome.text);
    const all = V.tablesOf(json);
    const tables = all.slice(0, tablesDrawn(all));
    const slices = slicesOf(tables);
    stream = { id, slices, tables: tables.length, total: all.length, pieces: slices.next().value, first: true,
      answer: V.answerOf(json, state) };
    sendSlice();
  }

  function answer(request) {
    try {
      if (request.type === 'run') run(request);
      else if (request.type === 'more') { if (stream !== null && stream.id === request.id) sendSlice(); }
      else if (request.type === 'guess') {
        const args = V.argumentsOf(request.state, '--json', request.separator);
        try {
          guessed = { key: keyOf(args), outcome: core.run(args) };
        } catch (error) {
          guessed = { error };
        }
      } else if (request.type === 'text') {
        const { status, text } = runCore(V.argumentsOf(request.state, request.format, request.separator));
        postMessage({ id: request.id, type: 'text', status, text });
      }
    } catch (error) {
      stream = null;
      postMessage({ id: request.id, type: 'fault', error: describe(error) });
    }
  }

  // Requests that come while the module is being made wait for it.
  const waiting = [];
  self.onmessage = (event) => {
    if (core === null) waiting.push(event.data); else answer(event.data);
  };
  // The module is made at once (it is compiled synchronously), or through
  // a promise, from the bytes beside it.
  Promise.resolve().then(() => VeltranoModule({ wasmBinary: V.moduleBytes() })).then((module) => {
    core = makeCore(module);
    const { generators, views, listing } = V.startTexts;
    V.setGenerators(generators);
    V.setViews(views);
    V.setListing(listing);
    postMessage({ type: 'ready', generators, views, listing });
    for (const request of waiting.splice(0)) answer(request);
  }, (error) => {
    postMessage({ type: 'failed', error: describe(error) });
  });
})(globalThis.Veltrano = globalThis.Veltrano || {});
