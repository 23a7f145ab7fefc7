// The page in Chromium against veltrano-table: for each case the form is
// filled as a user fills it, and the page's tables, its downloads and its
// shared address must give exactly what the command line gives for the same
// arguments. Then the messages of bad input, keyboard use, axe-core's checks
// and the layout at 320 px and at 200 % zoom.
//
//   node web/test.mjs ROOT    (ROOT holding build/cli/veltrano-table and build-web/)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { openContext, openPage, pageUrl } from './chromium.mjs';

const root = resolve(process.argv[2] || '.');
const cli = join(root, 'build', 'cli', 'veltrano-table');
const url = pageUrl(root);
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// veltrano-table's outcome: {status, out, message (stderr's first line)}.
function native(args) {
  const r = spawnSync(cli, args, { encoding: 'utf8' });
  return { status: r.status, out: r.stdout, message: r.stderr.split('\n')[0] };
}

// --- What the page must show for a --json output ---------------------------
// JSON whose numbers stay the texts veltrano-table wrote ({num: "9600.00"})
// and whose keys keep their order (a key gets a '#' before it, which no
// integer-like key of a JavaScript object would keep in place).
function parseRaw(text) {
  const marked = text.replace(/("(?:[^"\\]|\\.)*")(\s*:)?|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)/g,
    (all, str, colon, num) => {
      if (str === undefined) return JSON.stringify({ num });
      return colon ? `${JSON.stringify(`#${JSON.parse(str)}`)}:` : str;
    });
  return JSON.parse(marked);
}
const entries = (record) => Object.entries(record).map(([k, v]) => [k.slice(1), v]);
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v) && !('num' in v);
const cell = (v) => (v === null ? '-' : v === true ? 'yes' : v === false ? 'no'
  : typeof v === 'object' ? v.num : v);
function leaves(v, prefix, out) {
  if (isRecord(v)) for (const [k, x] of entries(v)) leaves(x, prefix ? `${prefix} ${k}` : k, out);
  else if (Array.isArray(v)) v.forEach((x, n) => leaves(x, `${prefix} ${n + 1}`, out));
  else out[prefix] = cell(v);
  return out;
}
// A table of more than MAX_ROWS rows is drawn as several: whole runs of one
// first cell, as many as fit (a longer run alone), captioned with the
// first column's values.
const MAX_ROWS = 32;
function split(caption, head, rows) {
  if (rows.length <= MAX_ROWS) return [{ caption, head, rows }];
  const parts = [];
  let part = [];
  let start = 0;
  const close = () => {
    const first = part[0][0];
    const last = part[part.length - 1][0];
    parts.push({ caption: `${caption}: ${head[0]} ${first === last ? first : `${first} to ${last}`}`, head, rows: part });
    part = [];
  };
  while (start < rows.length) {
    let end = start;
    while (end < rows.length && rows[end][0] === rows[start][0]) end++;
    if (part.length > 0 && part.length + (end - start) > MAX_ROWS) close();
    part.push(...rows.slice(start, end));
    start = end;
  }
  close();
  return parts;
}
function flatTable(caption, records) {
  const flat = records.map((v) => leaves(v, '', {}));
  const head = [...new Set(flat.flatMap((f) => Object.keys(f)))];
  return split(caption, head, flat.map((f) => head.map((h) => (h in f ? f[h] : ''))));
}
// Records that each hold one list of records of one length: a table of their
// other fields, then one per place in the list under the record's first field.
function recordTables(caption, records) {
  const recordList = (v) => Array.isArray(v) && v.length > 0 && v.every(isRecord);
  const keys = records.every(isRecord) ? entries(records[0]).filter(([, v]) => recordList(v)).map(([k]) => k) : [];
  const key = keys.length === 1 ? keys[0] : null;
  const length = key === null ? 0 : records[0][`#${key}`].length;
  if (key === null || !records.every((r) => recordList(r[`#${key}`]) && r[`#${key}`].length === length)) {
    return flatTable(caption, records);
  }
  const outer = records.map((r) => Object.fromEntries(Object.entries(r).filter(([k]) => k !== `#${key}`)));
  const lead = Object.keys(outer[0])[0];
  const tables = flatTable(caption, outer);
  records[0][`#${key}`].forEach((entry, n) => {
    const [first, value] = entries(entry)[0];
    const shared = records.every((r) => cell(entries(r[`#${key}`][n])[0][1]) === cell(value));
    const title = shared && !isRecord(value) && !Array.isArray(value) ? `${caption}: ${first} ${cell(value)}` : `${caption}: ${key} ${n + 1}`;
    tables.push(...flatTable(title, records.map((r, i) => ({ [lead]: outer[i][lead], ...r[`#${key}`][n] }))));
  });
  return tables;
}
const CAPTIONS = { rows: 'Table', records: 'Settings by rate', crystals: 'Crystals', rates: 'Rates', ends: 'Link ends', max_rate: 'Largest rate' };
// [{caption, head, rows}] in the page's order: the top level's scalars first
// as (name, value), then for each other key its tables.
function expectedTables(jsonText) {
  const json = parseRaw(jsonText);
  const tables = [];
  const summary = [];
  for (const [key, value] of entries(json)) {
    if (key === 'columns') continue;
    const caption = CAPTIONS[key] || key;
    if (!isRecord(value) && !Array.isArray(value)) summary.push([key, cell(value)]);
    else if (isRecord(value)) tables.push({ caption, head: ['name', 'value'], rows: entries(value).map(([k, v]) => [k, cell(v)]) });
    else if (key === 'rows') tables.push(...split(caption, json['#columns'], value.map((r) => r.map(cell))));
    else if (value.every((v) => !isRecord(v) && !Array.isArray(v))) tables.push({ caption, head: [key], rows: value.map((v) => [cell(v)]) });
    else tables.push(...recordTables(caption, value));
  }
  if (summary.length > 0) tables.unshift({ caption: 'Summary', head: ['name', 'value'], rows: summary });
  return tables;
}

async function pageTables(page) {
  return page.$$eval('#tables table', (tables) => tables.map((t) => ({
    caption: t.caption ? t.caption.textContent : '',
    head: [...t.tHead.rows[0].cells].map((c) => c.textContent),
    rows: [...t.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
    rowHeaders: [...t.tBodies[0].rows].every((r) => r.cells[0].tagName === 'TH'
      && r.cells[0].scope === 'row'),
  })));
}

// --- Filling the form as a user does ---------------------------------------
// FORM: view, mode (the generator's view), generator, pre (the prescalers to
// tick) and the text fields by id; every shown field it does not name gets
// its value of DEFAULTS.
const DEFAULTS = { linkmode: 'link', pre: ['16'], bits: '12', rates: '', tolerance: '', crystals: '', frame: '8N1',
  oversampling: '16', fraction: '0', predivider: '1', range: '1..65535' };
async function fill(page, wanted) {
  const form = { ...DEFAULTS, ...wanted };
  await page.locator(`input[name="view"][value="${form.view}"]`).check();
  if (form.generator) await page.selectOption('#generator', form.generator);
  if (form.mode) await page.locator(`input[name="mode"][value="${form.mode}"]`).check();
  if (form.view === 'link') await page.locator(`input[name="linkmode"][value="${form.linkmode}"]`).check();
  if (await page.locator('input[name="pre"]').first().isVisible()) {
    for (const pre of ['64', '16', '8', '4']) {
      await page.locator(`input[name="pre"][value="${pre}"]`).setChecked(form.pre.includes(pre));
    }
  }
  for (const [id, text] of Object.entries(form)) {
    if (['view', 'mode', 'linkmode', 'generator', 'pre'].includes(id)) continue;
    const input = page.locator(`#${id}`);
    if (!(await input.isVisible())) continue;
    await input.fill('');
    await input.pressSequentially(text);
  }
}

// One case per view and several families: the form, and the same request on
// the command line (without its output option).
const FORTY_RATES = Array.from({ length: 40 }, (_, i) => 1200 * (i + 1)).join(',');
const CASES = [
  { name: 'table of 8 MHz, all four prescalers', form: { view: 'table', pre: ['64', '16', '8', '4'], frequency: '8.0' },
    args: ['--pre', '64,16,8,4', '8.0'] },
  { name: 'table of 40 rates, split into tables of 32 rows', form: { view: 'table', pre: ['16', '8'], rates: FORTY_RATES, frequency: '20' },
    args: ['--pre', '16,8', '--rates', FORTY_RATES, '20'] },
  { name: 'table with rates and 10 bits', form: { view: 'table', pre: ['16', '8'], bits: '10', rates: '31250,74880,250000', frequency: '16' },
    args: ['--pre', '16,8', '--bits', '10', '--rates', '31250,74880,250000', '16'] },
  { name: 'detail at a tolerance', form: { view: 'detail', pre: ['16', '8'], rates: '57600,115200', tolerance: '0.5', frequency: '16.0' },
    args: ['--detail', '--pre', '16,8', '--rates', '57600,115200', '--tolerance', '0.5', '16.0'] },
  { name: 'detail of all four prescalers, split into tables of whole rates', form: { view: 'detail', pre: ['64', '16', '8', '4'], frequency: '14.7456' },
    args: ['--detail', '--pre', '64,16,8,4', '14.7456'] },
  { name: 'detail with a divisor that does not fit', form: { view: 'detail', rates: '250000', frequency: '3.6864' },
    args: ['--detail', '--rates', '250000', '3.6864'] },
  { name: 'crystals', form: { view: 'crystals', pre: ['16', '8'], crystals: '7.3728,14.7456,16.0', rates: '9600,57600,115200' },
    args: ['--pre', '16,8', '--crystals', '7.3728,14.7456,16.0', '--rates', '9600,57600,115200'] },
  { name: 'generator avr, its modes as columns', form: { view: 'generator', generator: 'avr', mode: 'table', rates: '57600,115200', frequency: '16' },
    args: ['--generator', 'avr', '--rates', '57600,115200', '16'] },
  { name: 'generator stm32 detail', form: { view: 'generator', generator: 'stm32', mode: 'detail', rates: '9600,115200', frequency: '36.0' },
    args: ['--generator', 'stm32', '--detail', '--rates', '9600,115200', '36.0'] },
  { name: 'generator avr-dx detail with its driver', form: { view: 'generator', generator: 'avr-dx', mode: 'detail', rates: '115200', frequency: '16' },
    args: ['--generator', 'avr-dx', '--detail', '--rates', '115200', '16'] },
  { name: 'generator avr-dx over crystals', form: { view: 'generator', generator: 'avr-dx', mode: 'crystals', crystals: '16,20', rates: '9600,115200' },
    args: ['--generator', 'avr-dx', '--crystals', '16,20', '--rates', '9600,115200'] },
  { name: 'generator msp430-eusci detail', form: { view: 'generator', generator: 'msp430-eusci', mode: 'detail', rates: '9600', frequency: '1' },
    args: ['--generator', 'msp430-eusci', '--detail', '--rates', '9600', '1'] },
  { name: 'generator nrf52 on its own clock', form: { view: 'generator', generator: 'nrf52', mode: 'detail', rates: '115200,56000' },
    args: ['--generator', 'nrf52', '--detail', '--rates', '115200,56000'] },
  { name: 'custom generator', form: { view: 'generator', generator: 'custom', mode: 'detail', predivider: '2', oversampling: '1', fraction: '4', range: '1..4095', rates: '115200', frequency: '80' },
    args: ['--generator', 'custom', '--detail', '--oversampling', '1', '--fraction-bits', '4', '--pre-divider', '2', '--range', '1..4095', '--rates', '115200', '80'] },
  { name: 'link of two AVRs', form: { view: 'link', 'end-a': 'avr,mode=U2X=1,receiver=avr-u2x1', 'end-b': 'avr,clock=18.432,mode=U2X=1,receiver=avr-u2x1', frame: '8E1', rates: '115200,9600', frequency: '16' },
    args: ['--end', 'avr,mode=U2X=1,receiver=avr-u2x1', '--end', 'avr,clock=18.432,mode=U2X=1,receiver=avr-u2x1', '--frame', '8E1', '--rates', '115200,9600', '16'] },
  { name: 'link with both clocks given', form: { view: 'link', 'end-a': 'stm32,clock=72', 'end-b': 'ftdi-r', frame: '8N1', rates: '115200', frequency: '' },
    args: ['--end', 'stm32,clock=72', '--end', 'ftdi-r', '--rates', '115200'] },
  { name: 'link over crystals', form: { view: 'link', linkmode: 'crystals', 'end-a': 'stm32,mode=OVER8=1', 'end-b': 'ch340', crystals: '8,14.7456,72', rates: '9600,115200,921600' },
    args: ['--end', 'stm32,mode=OVER8=1', '--end', 'ch340', '--crystals', '8,14.7456,72', '--rates', '9600,115200,921600'] },
  { name: 'link over the preset crystals', form: { view: 'link', linkmode: 'crystals', 'end-a': 'avr,mode=U2X=1', 'end-b': 'avr,clock=16', frame: '7E2', crystals: '' },
    args: ['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=16', '--frame', '7E2', '--crystals'] },
  { name: 'decimal comma of a German browser', locale: 'de-DE', separator: ',', form: { view: 'detail', pre: ['16'], rates: '250000', frequency: '3,6864' },
    args: ['--detail', '--pre', '16', '--rates', '250000', '3,6864'] },
];

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok    ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAIL  ${name}\n${error.stack || error}`);
  }
}

async function tablesMatch(page, json) {
  const shown = await pageTables(page);
  assert.deepEqual(shown.map(({ caption, head, rows }) => ({ caption, head, rows })), expectedTables(json));
  for (const t of shown) assert.ok(t.rowHeaders, 'every row starts with its header cell');
}

async function runCases(context, cases, separator) {
  const page = await openPage(context, url);
  for (const c of cases) {
    await check(`page = command line: ${c.name}`, async () => {
      const args = ['--decimal-separator', separator, ...c.args];
      const json = native(['--json', ...args]);
      assert.equal(json.status, 0, json.message);
      await fill(page, c.form);
      assert.equal(await page.locator('.error:not(:empty)').count(), 0, 'no message shown');
      await tablesMatch(page, json.out);

      // The downloads are the command line's --csv and --json outputs.
      const csv = native(['--csv', ...args]);
      for (const [button, expected] of [['#download-csv', csv.out], ['#download-json', json.out]]) {
        const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
        assert.equal(readFileSync(await download.path(), 'utf8'), expected, button);
      }

      // The address holds the form: a new tab opened with it shows the same.
      const shared = await openPage(context, page.url());
      await tablesMatch(shared, json.out);
      await shared.close();
    });
  }
  assert.deepEqual(page.problems, [], 'no script errors');
  return page;
}

// Every family the generator list offers, in detail (with the drivers' and
// TI's settings beside the best) and as columns: the same figures as the
// command line on the x86's extended type.
async function everyFamily(context) {
  const page = await openPage(context, url);
  const names = await page.$$eval('#generator option', (options) => options.map((o) => o.value));
  await check('the generator list is the command line\'s', async () => {
    const message = native(['--generator', '?', '8']).message;
    assert.equal(message, `veltrano-table: --generator takes one of ${names.join(', ')}, not '?'`);
  });
  await fill(page, { view: 'generator', generator: 'avr', mode: 'detail', rates: '1200,9600,115200,921600', frequency: '14.7456' });
  for (const mode of ['detail', 'table']) {
    await page.locator(`input[name="mode"][value="${mode}"]`).check();
    for (const name of names.filter((n) => n !== 'custom')) {
      await check(`page = command line: generator ${name}, ${mode}`, async () => {
        await page.selectOption('#generator', name);
        const ownClock = !(await page.locator('#frequency').isVisible());
        const args = ['--json', '--decimal-separator', '.', '--generator', name, '--rates', '1200,9600,115200,921600',
          ...(mode === 'detail' ? ['--detail'] : []), ...(ownClock ? [] : ['14.7456'])];
        const json = native(args);
        assert.equal(json.status, 0, json.message);
        await tablesMatch(page, json.out);
      });
    }
  }
  assert.deepEqual(page.problems, [], 'no script errors');
}

// A bad value: the command line's message beside its field, the rest as it
// was (the tables, the address).
const BAD = [
  { name: 'bits', view: 'table', field: 'bits', text: '20', args: ['--bits', '20', '8'] },
  { name: 'frequency', view: 'table', field: 'frequency', text: '8.0x', args: ['8.0x'] },
  { name: 'frequency out of range', view: 'detail', field: 'frequency', text: '1e9', args: ['--detail', '1e9'] },
  { name: 'rates', view: 'detail', field: 'rates', text: '9600,0', args: ['--detail', '--rates', '9600,0', '8'] },
  { name: 'tolerance', view: 'crystals', field: 'tolerance', text: '0', args: ['--crystals', '--tolerance', '0'] },
  { name: 'crystal list', view: 'crystals', field: 'crystals', text: '16,x', args: ['--crystals', '16,x'] },
  { name: 'end of a link', view: 'link', field: 'end-b', text: 'avr,mode=U2X=9', args: ['--end', 'avr,mode=U2X=1', '--end', 'avr,mode=U2X=9', '8'] },
  { name: 'frame', view: 'link', field: 'frame', text: '9Z9', args: ['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=18.432', '--frame', '9Z9', '8'] },
];

async function badInput(context) {
  const page = await openPage(context, url);
  for (const bad of BAD) {
    await check(`bad ${bad.name}: the command line's message beside the field`, async () => {
      const expected = native(['--decimal-separator', '.', ...bad.args]);
      assert.notEqual(expected.status, 0);
      await page.locator(`input[name="view"][value="${bad.view}"]`).check();
      const before = { tables: await page.innerHTML('#tables'), url: page.url() };
      const input = page.locator(`#${bad.field}`);
      const good = await input.inputValue();
      await input.fill(bad.text);
      assert.equal(await page.textContent(`#${bad.field}-error`), expected.message);
      assert.equal(await input.getAttribute('aria-invalid'), 'true');
      assert.deepEqual(await page.$$eval('.error:not(:empty)', (e) => e.map((x) => x.id)), [`${bad.field}-error`]);
      assert.equal(await page.innerHTML('#tables'), before.tables);
      assert.equal(page.url(), before.url);
      await input.fill(good);
      assert.equal(await page.locator('.error:not(:empty)').count(), 0, 'the message goes with the fault');
    });
  }
  // A choice of view that the ends cannot take: its message beside the choice.
  await check('bad choice: the link over crystals with every clock given', async () => {
    const expected = native(['--end', 'avr,clock=8', '--end', 'avr,clock=16', '--crystals']);
    assert.notEqual(expected.status, 0);
    await fill(page, { view: 'link', 'end-a': 'avr,clock=8', 'end-b': 'avr,clock=16', frequency: '' });
    const before = { tables: await page.innerHTML('#tables'), url: page.url() };
    await page.locator('input[name="linkmode"][value="crystals"]').check();
    assert.equal(await page.textContent('#linkmode-error'), expected.message);
    assert.deepEqual(await page.$$eval('.error:not(:empty)', (e) => e.map((x) => x.id)), ['linkmode-error']);
    assert.equal(await page.innerHTML('#tables'), before.tables);
    assert.equal(page.url(), before.url);
    await page.locator('input[name="linkmode"][value="link"]').check();
    assert.equal(await page.locator('.error:not(:empty)').count(), 0, 'the message goes with the fault');
  });
  // A shared address with a bad value shows the message over the defaults.
  await check('a shared address with a bad value', async () => {
    const shared = await openPage(context, `${url}#view=table&bits=7&frequency=8.0`);
    assert.equal(await shared.textContent('#bits-error'), native(['--bits', '7', '8.0']).message);
    await tablesMatch(shared, native(['--decimal-separator', '.', '--pre', '16', '--bits', '12', '--json', '8.0']).out);
    await shared.close();
  });
  assert.deepEqual(page.problems, [], 'no script errors');
}

// Tab from the top of the page reaches every shown control (a radio group
// once, as browsers do) and every result table.
async function keyboard(context) {
  const page = await openPage(context, url);
  for (const view of ['table', 'detail', 'crystals', 'generator', 'link']) {
    await check(`keyboard: Tab reaches every input and result of the ${view} view`, async () => {
      await page.locator(`input[name="view"][value="${view}"]`).check();
      const wanted = await page.$$eval(
        'form input, form select, button, #tables .scroll',
        (els) => [...new Set(els.filter((e) => e.offsetParent !== null && !e.disabled)
          .map((e) => (e.type === 'radio' ? `radio:${e.name}` : e.id || `scroll:${e.getAttribute('aria-labelledby')}`)))]);
      await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
      const reached = new Set();
      for (let n = 0; n < wanted.length + 60; n++) {
        await page.keyboard.press('Tab');
        const id = await page.evaluate(() => {
          const e = document.activeElement;
          if (!e || e === document.body) return null;
          return e.type === 'radio' ? `radio:${e.name}` : e.id || `scroll:${e.getAttribute('aria-labelledby')}`;
        });
        if (id) reached.add(id);
      }
      assert.deepEqual(wanted.filter((w) => !reached.has(w)), []);
      assert.ok(wanted.some((w) => w.startsWith('scroll:')), 'results are reachable');
    });
  }
  await check('keyboard: arrow keys change the view, typing recomputes', async () => {
    await page.locator('input[name="view"][value="table"]').check();
    await page.locator('input[name="view"][value="table"]').focus();
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$eval('input[name="view"]:checked', (e) => e.value), 'detail');
    await page.focus('#frequency');
    await page.keyboard.press('End');
    await page.keyboard.type('5');
    assert.equal(await page.inputValue('#frequency'), '85');
    await tablesMatch(page, native(['--decimal-separator', '.', '--detail', '--pre', '16', '--bits', '12', '--json', '85']).out);
  });
}

async function accessibility(context) {
  const page = await openPage(context, url);
  await page.addScriptTag({ content: axeSource });
  const states = [
    ['table', async () => { await page.locator('input[name="view"][value="table"]').check(); }],
    ['link', async () => { await page.locator('input[name="view"][value="link"]').check(); }],
    ['custom generator', async () => {
      await page.locator('input[name="view"][value="generator"]').check();
      await page.selectOption('#generator', 'custom');
    }],
    ['a message shown', async () => { await page.fill('#rates', '0'); }],
  ];
  for (const [name, setUp] of states) {
    await check(`axe-core: no violations, ${name}`, async () => {
      await setUp();
      const result = await page.evaluate(() => window.axe.run(document));
      assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    });
  }
}

// The form never runs wider than the window; wide tables scroll in their own box.
async function layout() {
  for (const [name, options] of [
    ['320 px', { viewport: { width: 320, height: 640 } }],
    ['200 % zoom', { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }],
  ]) {
    const session = await openContext(options);
    try {
      const page = await openPage(session.context, url);
      for (const view of ['table', 'detail', 'crystals', 'generator', 'link']) {
        await check(`layout at ${name}: ${view} view without horizontal overflow`, async () => {
          await page.locator(`input[name="view"][value="${view}"]`).check();
          if (view === 'table') await fill(page, { view, pre: ['64', '16', '8', '4'], frequency: '8.0' });
          const sizes = await page.evaluate(() => {
            const form = document.getElementById('form');
            const widest = Math.max(...[...form.querySelectorAll('*')]
              .filter((e) => e.offsetParent !== null).map((e) => e.getBoundingClientRect().right));
            return { form: [form.scrollWidth, form.clientWidth], page: [document.documentElement.scrollWidth, window.innerWidth], widest };
          });
          assert.ok(sizes.form[0] <= sizes.form[1], `form ${sizes.form}`);
          assert.ok(sizes.page[0] <= sizes.page[1], `page ${sizes.page}`);
          assert.ok(sizes.widest <= sizes.page[1], `a control ends at ${sizes.widest}`);
        });
      }
    } finally {
      await session.close();
    }
  }
}

const en = await openContext({ locale: 'en-US' });
try {
  await runCases(en.context, CASES.filter((c) => !c.locale), '.');
  await everyFamily(en.context);
  await badInput(en.context);
  await keyboard(en.context);
  await accessibility(en.context);
} finally {
  await en.close();
}
for (const locale of new Set(CASES.filter((c) => c.locale).map((c) => c.locale))) {
  const session = await openContext({ locale });
  try {
    const cases = CASES.filter((c) => c.locale === locale);
    await runCases(session.context, cases, cases[0].separator);
  } finally {
    await session.close();
  }
}
await layout();

console.log(failures === 0 ? 'all page tests passed' : `${failures} page test(s) failed`);
process.exit(failures === 0 ? 0 : 1);
