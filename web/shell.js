// The page's shell around the results: copying (the page's link, which holds
// the form's state; each table as drawn, as tab-separated text; the code)
// and the code section, which shows for a result whose view the run core
// takes --code in the text `veltrano-table --code c` prints for the same
// state, asked of a worker as the downloads are (Veltrano.textOf, page.js).
// Loaded before page.js, which calls Veltrano.addTableCopy for each table
// box it makes and tells a result drawn with the event 'veltrano-shown'
// (detail.state: the state drawn). Every text goes into the page as plain
// text.
'use strict';
(function (V) {
  const announcer = document.getElementById('copy-status');

  // What a copy says: TEXT in the live region, and where it is the same as
  // the last one, a changed text all the same (a trailing no-break space),
  // so that it is announced again.
  function say(text) {
    announcer.textContent = announcer.textContent === text ? `${text}\u00a0` : text;
  }

  // The box a copy that the browser refused leaves for the user, or null.
  let fallback = null;

  function removeFallback() {
    if (fallback !== null) fallback.remove();
    fallback = null;
  }

  // Shows TEXT selected in a read-only box after the element AFTER, with a
  // note saying how to copy it; Escape closes it and gives the focus back to
  // BUTTON.
  function showFallback(text, after, button) {
    const box = document.createElement('div');
    box.className = 'copy-fallback';
    const area = document.createElement('textarea');
    area.id = 'copy-fallback-text';
    area.readOnly = true;
    area.rows = Math.min(10, text.split('\n').length);
    area.value = text;
    const label = document.createElement('label');
    label.htmlFor = area.id;
    label.textContent = 'The browser did not let the page copy. The text is selected here: '
      + 'press Ctrl+C (⌘C on a Mac) to copy it, Escape to close this box.';
    area.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      removeFallback();
      button.focus();
    });
    box.append(label, area);
    after.after(box);
    fallback = box;
    area.focus();
    area.select();
  }

  // Puts TEXT on the clipboard: through the clipboard API where the browser
  // offers it (a secure context, a page from the disk among them, and the
  // user's click), else through a selection and the copy command. Resolves
  // to 'copied', or to 'selected' where neither works: the text is then
  // shown selected after AFTER for the user to copy (see showFallback).
  async function copyText(text, after, button) {
    removeFallback();
    try {
      await navigator.clipboard.writeText(text);
      return 'copied';
    } catch {
      // No clipboard API, or the browser refused: the copy command.
    }
    const area = document.createElement('textarea');
    area.className = 'copy-source';
    area.readOnly = true;
    area.value = text;
    document.body.appendChild(area);
    area.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch {
      copied = false;
    }
    area.remove();
    button.focus();
    if (copied) return 'copied';
    showFallback(text, after, button);
    return 'selected';
  }

  // How long a button says "Copied", in ms.
  const CONFIRM_MS = 2000;
  const labels = new WeakMap();
  const timers = new WeakMap();

  // Copies TEXT for BUTTON, WHAT naming it in the confirmation: the button
  // reads "Copied" a while, and the live region says what was copied or
  // where it was left for the user. The box left by a refused copy goes
  // after AFTER (default: the button).
  async function copyFor(button, text, what, after = button) {
    if (!labels.has(button)) labels.set(button, button.textContent);
    const outcome = await copyText(text, after, button);
    if (outcome === 'copied') {
      clearTimeout(timers.get(button));
      button.textContent = 'Copied';
      timers.set(button, setTimeout(() => { button.textContent = labels.get(button); }, CONFIRM_MS));
      say(`Copied ${what}.`);
    } else {
      say(`Not copied: ${what} is selected in the box below the button; press Ctrl+C to copy it.`);
    }
  }

  // A cell's text as one field of a tab-separated line: a text holding a
  // tab, a line break or a double quote is put in double quotes with its
  // own doubled, as spreadsheets read a pasted cell that holds them.
  const field = (text) => (/[\t\n\r"]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);

  // TABLE as drawn, as tab-separated text: one line for each of its rows
  // (the head's first, then the body's and the foot's), each cell in its
  // column as drawn: a cell that spans N columns is followed by N - 1 empty
  // fields, and one that spans N rows leaves an empty field in its columns
  // of the N - 1 rows below. Each line ends with '\n'.
  function tsvOf(table) {
    // taken[c]: how many rows, from the one at hand on, a cell above spans
    // in column c (a cell sets it to its own rows; each row's end counts
    // one off).
    const taken = [];
    let text = '';
    for (const row of table.rows) {
      const fields = [];
      const skipTaken = () => {
        while (taken[fields.length] > 0) fields.push('');
      };
      for (const cell of row.cells) {
        skipTaken();
        for (let n = 0; n < cell.colSpan; n++) {
          taken[fields.length] = cell.rowSpan;
          fields.push(n === 0 ? field(cell.textContent) : '');
        }
      }
      skipTaken();
      for (let c = 0; c < taken.length; c++) if (taken[c] > 0) taken[c]--;
      text += `${fields.join('\t')}\n`;
    }
    return text;
  }

  // Adds to the table box BOX (a table and its caption) its copy button,
  // described by the caption; the table is read when the button is used, as
  // drawn then.
  function addTableCopy(box) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'copy-table';
    button.textContent = 'Copy table';
    const caption = box.getAttribute('aria-labelledby');
    if (caption) button.setAttribute('aria-describedby', caption);
    button.addEventListener('click', () => {
      const table = box.querySelector('table');
      const name = table.caption ? table.caption.textContent : 'the table';
      copyFor(button, tsvOf(table), `the table ${name} as tab-separated text`);
    });
    box.appendChild(button);
  }

  document.getElementById('copy-link').addEventListener('click', (event) => {
    copyFor(event.currentTarget, location.href, 'the link to this page');
  });

  // --- The code -------------------------------------------------------------
  const codeSection = document.getElementById('code-section');
  const codeText = document.getElementById('code');
  const codeTools = document.getElementById('code-tools');
  const codeRefusal = document.getElementById('code-refusal');
  // The run core's arguments for the code, in place of an output format.
  const CODE = ['--code', 'c'];

  // The number of the last result whose code was asked: an answer for an
  // earlier one is dropped. codeSection[data-pending] is set while the code
  // of the result shown is being made.
  let codeAsked = 0;

  document.addEventListener('veltrano-shown', async ({ detail: { state } }) => {
    const asked = ++codeAsked;
    if (!V.applies('--code', state)) {
      codeSection.hidden = true;
      delete codeSection.dataset.pending;
      return;
    }
    codeSection.dataset.pending = 'true';
    const outcome = await V.textOf(state, CODE);
    if (asked !== codeAsked) return;
    const good = outcome.status === 0;
    codeText.textContent = good ? outcome.text : '';
    codeText.hidden = !good;
    codeTools.hidden = !good;
    // The core's refusal (a family whose registers no firmware writes, say).
    codeRefusal.textContent = good ? ''
      : outcome.fault !== undefined ? `The code could not be made (${outcome.fault}).` : outcome.text;
    codeSection.hidden = false;
    delete codeSection.dataset.pending;
  });

  document.getElementById('copy-code').addEventListener('click', (event) => {
    copyFor(event.currentTarget, codeText.textContent, 'the code', codeTools);
  });

  V.addTableCopy = addTableCopy;
})(globalThis.Veltrano = globalThis.Veltrano || {});
