// The calculator's page: the form's state becomes veltrano-table's arguments,
// which the run core compiled to WebAssembly (veltrano.js) answers with its
// --json output; the page draws that as tables. Every text from the program
// or the user goes into the page as plain text (textContent), never as markup.
'use strict';

// Which fields each view reads; a field outside the current view is hidden
// and not passed. The keys are the data-views groups of index.html.
const GROUPS = {
  frequency: (s) => s.view === 'table' || s.view === 'detail' ||
    (s.view === 'link' && s.linkmode !== 'crystals') ||
    (s.view === 'generator' && s.mode !== 'crystals' && !OWN_CLOCK.has(s.generator)),
  'crystal-list': (s) => s.view === 'crystals' || (s.view === 'generator' && s.mode === 'crystals') ||
    (s.view === 'link' && s.linkmode === 'crystals'),
  prescalers: (s) => s.view === 'table' || s.view === 'detail' || s.view === 'crystals',
  tolerance: (s) => s.view !== 'table',
  generator: (s) => s.view === 'generator',
  custom: (s) => s.view === 'generator' && s.generator === 'custom',
  link: (s) => s.view === 'link',
};

// The form's state: one text per name (the prescalers as "64,16" or "none").
// The generators that run from a clock of their own and take no frequency.
const OWN_CLOCK = new Set();

const TEXT_FIELDS = ['frequency', 'crystals', 'bits', 'rates', 'tolerance', 'generator',
  'oversampling', 'fraction', 'predivider', 'range', 'end-a', 'end-b', 'frame'];
// The radio groups: the view, the generator's view and the link's view.
const RADIO_FIELDS = ['view', 'mode', 'linkmode'];
const ALL_FIELDS = [...RADIO_FIELDS, 'pre', ...TEXT_FIELDS];

const form = document.getElementById('form');
const tablesBox = document.getElementById('tables');
const statusLine = document.getElementById('status');
const formError = document.getElementById('form-error');

function readState() {
  const state = {};
  for (const name of RADIO_FIELDS) state[name] = form.elements[name].value;
  const pre = [...form.querySelectorAll('input[name="pre"]:checked')].map((box) => box.value);
  state.pre = pre.length > 0 ? pre.join(',') : 'none';
  for (const name of TEXT_FIELDS) state[name] = form.elements[name].value;
  return state;
}

function writeState(state) {
  for (const name of RADIO_FIELDS) {
    for (const radio of form.querySelectorAll(`input[name="${name}"]`)) radio.checked = radio.value === state[name];
  }
  const pre = state.pre.split(',');
  for (const box of form.querySelectorAll('input[name="pre"]')) box.checked = pre.includes(box.value);
  for (const name of TEXT_FIELDS) form.elements[name].value = state[name];
}

// The separator of the browser's language, as the window takes its locale's:
// one printable ASCII character, or '.' where it is not. Kept for the
// language it was found for (a number format is slow to make).
let separatorOf = { language: null, sep: '.' };
function decimalSeparator() {
  if (separatorOf.language === navigator.language) return separatorOf.sep;
  const part = new Intl.NumberFormat(navigator.language).formatToParts(1.5)
    .find((p) => p.type === 'decimal');
  const found = part ? part.value : '.';
  const sep = /^[\x21-\x7e]$/.test(found) ? found : '.';
  separatorOf = { language: navigator.language, sep };
  return sep;
}

// veltrano-table's arguments for STATE, with FORMAT ('--json' or '--csv').
function argumentsOf(state, format) {
  const args = ['--decimal-separator', decimalSeparator(), format];
  const add = (...values) => args.push(...values);
  const uses = (group) => GROUPS[group](state);
  if (state.view === 'detail') add('--detail');
  if (state.view === 'generator') {
    add('--generator', state.generator);
    if (state.mode === 'detail') add('--detail');
    if (uses('custom')) {
      add('--oversampling', state.oversampling);
      add('--fraction-bits', state.fraction);
      add('--pre-divider', state.predivider);
      add('--range', state.range);
    }
  }
  if (uses('link')) {
    add('--end', state['end-a']);
    add('--end', state['end-b']);
    add('--frame', state.frame);
  }
  if (uses('prescalers')) {
    add('--pre', state.pre);
    add('--bits', state.bits);
  }
  if (state.rates !== '') add('--rates', state.rates);
  if (uses('tolerance') && state.tolerance !== '') add('--tolerance', state.tolerance);
  if (uses('crystal-list')) {
    add('--crystals');
    if (state.crystals !== '') add(state.crystals);
  }
  // An empty frequency is left out: a link whose ends give their clocks takes none.
  if (uses('frequency') && state.frequency !== '') add('--', state.frequency);
  return args;
}

let runCore = null;
let textOf = null;
// The state and --json output of the result shown: {state, json}.
let lastGood = null;

// Runs veltrano-table's core: {status, text}. An argument cannot hold a line
// break (the entry point splits at them), so one is passed as a blank.
function run(args) {
  const status = runCore(args.map((a) => a.replace(/[\r\n]/g, ' ')).join('\n'));
  return { status, text: textOf() };
}

// JSON with every number kept as the text the program wrote ("9600.00"), so
// that the page shows the figures exactly: {num: "9600.00"} for a number, a
// Map for an object (its keys in order). One token at a time, each matched
// where the last ended.
const JSON_TOKEN = /\s*(?:([{}[\],:])|("(?:[^"\\]|\\.)*")|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)|(true|false|null))/y;
function parseJson(text) {
  JSON_TOKEN.lastIndex = 0;
  let token = null;
  const next = () => {
    const at = JSON_TOKEN.lastIndex;
    const m = JSON_TOKEN.exec(text);
    if (m === null) throw new Error(`unexpected JSON at ${at}`);
    token = m;
    return m;
  };
  const fail = () => { throw new Error(`unexpected JSON at ${JSON_TOKEN.lastIndex}`); };
  function value(m) {
    if (m[2] !== undefined) return m[2].includes('\\') ? JSON.parse(m[2]) : m[2].slice(1, -1);
    if (m[3] !== undefined) return { num: m[3] };
    if (m[4] !== undefined) return m[4] === 'null' ? null : m[4] === 'true';
    if (m[1] === '{') {
      const obj = new Map();
      if (next()[1] === '}') return obj;
      for (;;) {
        if (token[2] === undefined) fail();
        const key = value(token);
        if (next()[1] !== ':') fail();
        obj.set(key, value(next()));
        const d = next()[1];
        if (d === '}') return obj;
        if (d !== ',') fail();
        next();
      }
    }
    if (m[1] === '[') {
      const list = [];
      if (next()[1] === ']') return list;
      for (;;) {
        list.push(value(token));
        const d = next()[1];
        if (d === ']') return list;
        if (d !== ',') fail();
        next();
      }
    }
    return fail();
  }
  const result = value(next());
  if (!/^\s*$/.test(text.slice(JSON_TOKEN.lastIndex))) fail();
  return result;
}

const isObject = (v) => v instanceof Map;
const isScalar = (v) => !isObject(v) && !Array.isArray(v);

// A scalar as a cell shows it: numbers as written, yes/no, '-' for null.
function cellText(v) {
  if (v === null) return '-';
  if (v === true) return 'yes';
  if (v === false) return 'no';
  if (typeof v === 'object') return v.num;
  return v;
}

// The columns of a record, nested objects and lists flattened into
// "best rate", "settings 1 baud": [path, value] pairs in the record's order.
function flatten(value, prefix, out) {
  if (isObject(value)) {
    for (const [key, v] of value) flatten(v, prefix ? `${prefix} ${key}` : key, out);
  } else if (Array.isArray(value)) {
    value.forEach((v, n) => flatten(v, `${prefix} ${n + 1}`, out));
  } else {
    out.push([prefix, value]);
  }
  return out;
}

const CAPTIONS = {
  summary: 'Summary', rows: 'Table', records: 'Settings by rate', crystals: 'Crystals',
  rates: 'Rates', ends: 'Link ends', max_rate: 'Largest rate',
};

// The most rows a table of records or rows gets: a longer one is drawn as
// several tables, so that a box out of the window is skipped (see .scroll)
// and one input lays out only the tables in view.
const MAX_ROWS = 32;

let tableCount = 0;
function makeTable(caption, head, rows) {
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
  const body = table.createTBody();
  const rowHead = document.createElement('th');
  rowHead.scope = 'row';
  const dataCell = document.createElement('td');
  for (const row of rows) fillRow(body.appendChild(document.createElement('tr')), row, rowHead, dataCell);
  box.appendChild(table);
  return box;
}

// [caption, head, rows] of records flattened: the columns in order of first
// appearance, '' where a record lacks one.
function flatTable(caption, records) {
  const flat = records.map((v) => flatten(v, '', []));
  const head = [];
  const seen = new Set();
  for (const f of flat) for (const [path] of f) if (!seen.has(path)) { seen.add(path); head.push(path); }
  const rows = flat.map((f) => {
    const m = new Map(f);
    return head.map((h) => (m.has(h) ? cellText(m.get(h)) : ''));
  });
  return [caption, head, rows];
}

// TABLE with more than MAX_ROWS rows as several tables: whole runs of rows
// with the same first cell together, as many as fit in MAX_ROWS (a longer
// run alone), each captioned with the first column's values it holds.
function splitRows([caption, head, rows]) {
  if (rows.length <= MAX_ROWS) return [[caption, head, rows]];
  const runs = [];
  for (const row of rows) {
    const last = runs[runs.length - 1];
    if (last && last[0][0] === row[0]) last.push(row); else runs.push([row]);
  }
  const tables = [];
  let part = [];
  const close = () => {
    const first = part[0][0][0];
    const last = part[part.length - 1][0][0];
    const values = first === last ? first : `${first} to ${last}`;
    tables.push([`${caption}: ${head[0]} ${values}`, head, part.flat()]);
    part = [];
  };
  let count = 0;
  for (const run of runs) {
    if (part.length > 0 && count + run.length > MAX_ROWS) { close(); count = 0; }
    part.push(run);
    count += run.length;
  }
  close();
  return tables;
}

const isRecordList = (v) => Array.isArray(v) && v.length > 0 && v.every(isObject);

// The key of RECORDS under which every record holds a list of records, all
// of one length, where exactly one key does; else null.
function nestedListKey(records) {
  if (!records.every(isObject)) return null;
  const keys = [...records[0]].filter(([, v]) => isRecordList(v)).map(([k]) => k);
  if (keys.length !== 1) return null;
  const [key] = keys;
  const length = records[0].get(key).length;
  return records.every((r) => isRecordList(r.get(key)) && r.get(key).length === length) ? key : null;
}

// The tables of a list of records. Records that each hold a list of records
// (a crystal's setting at each rate) give a table of their other fields and
// one table for each place in that list, its records under the first field
// of theirs (the crystal), captioned with the entries' shared first field
// (the rate). Long tables are split (splitRows).
function recordTables(caption, records) {
  const key = nestedListKey(records);
  if (key === null) return splitRows(flatTable(caption, records));
  const outer = records.map((r) => new Map([...r].filter(([k]) => k !== key)));
  const [lead] = [...outer[0].keys()];
  const tables = splitRows(flatTable(caption, outer));
  records[0].get(key).forEach((entry, n) => {
    const [first, value] = [...entry][0];
    const shared = isScalar(value) &&
      records.every((r) => cellText([...r.get(key)[n]][0][1]) === cellText(value));
    const title = shared ? `${caption}: ${first} ${cellText(value)}` : `${caption}: ${key} ${n + 1}`;
    const inner = records.map((r, i) => new Map([
      ...(lead === undefined ? [] : [[lead, outer[i].get(lead)]]), ...r.get(key)[n]]));
    tables.push(...splitRows(flatTable(title, inner)));
  });
  return tables;
}

// The tables of one --json output: the top level's scalars in one summary
// table (name, value), each object of scalars as a table of its own, "rows"
// under "columns" (split as splitRows does), a list of scalars as one
// column, and a list of records as recordTables draws it.
function tablesOf(json) {
  const tables = [];
  const summary = [];
  for (const [key, value] of json) {
    if (key === 'columns') continue;
    if (isScalar(value)) {
      summary.push([key, cellText(value)]);
    } else if (isObject(value)) {
      tables.push([CAPTIONS[key] || key, ['name', 'value'],
        [...value].map(([k, v]) => [k, cellText(v)])]);
    } else if (key === 'rows' && json.has('columns')) {
      tables.push(...splitRows([CAPTIONS.rows, json.get('columns'), value.map((r) => r.map(cellText))]));
    } else if (value.every(isScalar)) {
      tables.push([CAPTIONS[key] || key, [key], value.map((v) => [cellText(v)])]);
    } else {
      tables.push(...recordTables(CAPTIONS[key] || key, value));
    }
  }
  if (summary.length > 0) tables.unshift([CAPTIONS.summary, ['name', 'value'], summary]);
  return tables;
}

// ROW's cells (th for the first, td for the others) in TR, as texts.
function fillRow(tr, row, rowHead, dataCell) {
  row.forEach((text, n) => {
    const cell = (n === 0 ? rowHead : dataCell).cloneNode(false);
    cell.textContent = text;
    tr.appendChild(cell);
  });
}

// Makes the drawn TABLE show ROWS under the same caption and head: cells whose
// text is unchanged are left as they are, so that the browser lays out again
// only what changed.
function updateRows(table, rows) {
  const body = table.tBodies[0];
  const rowHead = document.createElement('th');
  rowHead.scope = 'row';
  const dataCell = document.createElement('td');
  while (body.rows.length > rows.length) body.lastElementChild.remove();
  rows.forEach((row, r) => {
    let tr = body.rows[r];
    if (tr === undefined || tr.cells.length !== row.length) {
      const fresh = document.createElement('tr');
      fillRow(fresh, row, rowHead, dataCell);
      if (tr === undefined) body.appendChild(fresh); else tr.replaceWith(fresh);
      return;
    }
    // A cell's text node is changed in place (an empty cell has none).
    row.forEach((text, n) => {
      const cell = tr.cells[n];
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

// Draws the tables of JSON: a table already drawn with the same head at the
// same place keeps its elements and has its caption and rows updated; any
// other is made anew.
function showTables(json) {
  const tables = tablesOf(json);
  const drawn = [...tablesBox.children];
  tables.forEach(([caption, head, rows], n) => {
    const box = drawn[n];
    const table = box && box.querySelector('table');
    if (table && sameList([...table.tHead.rows[0].cells].map((c) => c.textContent), head.map(String))) {
      if (table.caption.textContent !== caption) table.caption.textContent = caption;
      updateRows(table, rows);
    } else if (box) {
      box.replaceWith(makeTable(caption, head, rows));
    } else {
      tablesBox.appendChild(makeTable(caption, head, rows));
    }
  });
  for (const box of drawn.slice(tables.length)) box.remove();
}

function clearErrors() {
  for (const p of form.querySelectorAll('.error')) p.textContent = '';
  for (const el of form.querySelectorAll('[aria-invalid]')) el.removeAttribute('aria-invalid');
}

// The field whose value gives MESSAGE: the one that, alone in the last good
// state, fails with the same message; else null.
function fieldOfMessage(state, message) {
  if (lastGood === null) return null;
  for (const name of ALL_FIELDS) {
    if (state[name] === lastGood.state[name]) continue;
    const trial = { ...lastGood.state, [name]: state[name] };
    const outcome = run(argumentsOf(trial, '--json'));
    if (outcome.status !== 0 && outcome.text === message) return name;
  }
  return null;
}

function showError(state, message) {
  clearErrors();
  const field = fieldOfMessage(state, message);
  const slot = field && document.getElementById(`${field}-error`);
  (slot || formError).textContent = message;
  const input = field && form.elements[field];
  if (input && input instanceof HTMLElement) input.setAttribute('aria-invalid', 'true');
}

function stateToHash(state) {
  const params = new URLSearchParams();
  for (const name of ALL_FIELDS) params.set(name, state[name]);
  return `#${params}`;
}

function stateFromHash() {
  const params = new URLSearchParams(location.hash.slice(1));
  const state = readState();
  for (const name of ALL_FIELDS) if (params.has(name)) state[name] = params.get(name);
  return state;
}

function showGroups(state) {
  for (const el of document.querySelectorAll('[data-views]')) {
    el.hidden = !GROUPS[el.dataset.views](state);
  }
}

// Shows the form's state: its fields, and its result or its message.
// OUTCOME: run's outcome for that state where the caller has it already.
function recompute(outcome = null) {
  const state = readState();
  showGroups(state);
  if (outcome === null) outcome = run(argumentsOf(state, '--json'));
  if (outcome.status !== 0) {
    showError(state, outcome.text);
    return;
  }
  clearErrors();
  lastGood = { state, json: outcome.text };
  showTables(parseJson(outcome.text));
  history.replaceState(null, '', stateToHash(state));
  statusLine.textContent = '';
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

async function start() {
  const core = await VeltranoModule();
  runCore = core.cwrap('veltrano_run', 'number', ['string']);
  textOf = core.cwrap('veltrano_text', 'string', []);
  const names = core.cwrap('veltrano_generators', 'string', [])();
  const select = form.elements.generator;
  for (const line of names.split('\n').filter(Boolean)) {
    const [name, title, clock] = line.split('\t');
    if (clock !== '0') OWN_CLOCK.add(name);
    select.appendChild(new Option(`${name}: ${title}`, name));
  }
  select.value = 'avr';
  writeState(stateFromHash());
  // A shared state that fails shows its message over the defaults.
  const asked = readState();
  const outcome = run(argumentsOf(asked, '--json'));
  if (outcome.status === 0) {
    recompute(outcome);
  } else {
    form.reset();
    select.value = 'avr';
    recompute();
    writeState(asked);
    recompute();
  }
  form.addEventListener('input', () => recompute());
  form.addEventListener('submit', (event) => { event.preventDefault(); recompute(); });
  document.getElementById('download-csv').addEventListener('click', () => {
    const outcome = run(argumentsOf(lastGood.state, '--csv'));
    if (outcome.status === 0) download('veltrano.csv', 'text/csv', outcome.text);
  });
  document.getElementById('download-json').addEventListener('click', () => {
    download('veltrano.json', 'application/json', lastGood.json);
  });
  for (const id of ['download-csv', 'download-json']) document.getElementById(id).disabled = false;
  document.body.dataset.ready = 'true';
  performance.mark('veltrano-ready');
}

start().catch((error) => {
  statusLine.textContent = `The calculator could not start: ${error.message}`;
});
