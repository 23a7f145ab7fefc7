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
import { testForms } from './test_forms.mjs';
import { testLoad } from './test_load.mjs';

const root = resolve(process.argv[2] || '.');
const cli = join(root, 'build', 'cli', 'veltrano-table');
const url = pageUrl(root);
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// veltrano-table's outcome: {status, out, message (stderr's first line)}.
function native(args) {
  const r = spawnSync(cli, args, { encoding: 'utf8', maxBuffer: 1 << 30 });
  return { status: r.status, out: r.stdout, message: r.stderr.split('\n')[0] };
}

// The page's own layout of an output (json.js, headings.js and tables.js as
// built), run here: [[caption, head, rows, kind]] of a --json text.
const pageScope = (() => {
  const scope = { Veltrano: {} };
  for (const file of ['json.js', 'headings.js', 'tables.js', 'answer.js']) {
    new Function('globalThis', readFileSync(join(root, 'build-web', 'web', file), 'utf8'))(scope);
  }
  return scope.Veltrano;
})();
const layoutOf = (json) => pageScope.tablesOf(pageScope.parseJson(json));

// The page computes in a worker and draws its result a slice at a time:
// body[data-pending] is set from an input until the page shows its outcome.
// (A script's test: a selector would walk the whole page each time.)
const settle = (page) => page.waitForFunction(() => document.body.dataset.pending === undefined, null, { timeout: 120000 });

// --- What the page must show for a --json output ---------------------------
// The page lays out an output with its own tables.js; the tests hold it to
// veltrano-table's output in two ways. Each table drawn must be what that
// layout gives for the command line's --json (so the core compiled for the
// page answers as the command line does, and the drawing and its updates in
// place keep every table), and every scalar the command line wrote must be in
// a cell (nothing is lost). REVIEWED below pins the layout itself: tables
// written out by hand for a few views, checked against the command line's
// text output.

// Every scalar value of a JSON text (object keys left out) as a cell shows
// it, but for the top-level keys that restate the form (the page's
// formKeysOf), which the form shows; a divisor table's column names as
// their headings.
function jsonScalars(text) {
  const json = pageScope.parseJson(text);
  for (const key of pageScope.formKeysOf(json)) json.delete(key);
  const out = (json.get('columns') || []).map(pageScope.columnHeading);
  json.delete('columns');
  const walk = (v) => {
    if (v instanceof Map) for (const x of v.values()) walk(x);
    else if (Array.isArray(v)) v.forEach(walk);
    else out.push(pageScope.cellText(v));
  };
  walk(json);
  return out;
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
// tick), a and b (a link's ends: their fields by name, see END_DEFAULTS),
// frame ("8E1", picked as its three choices) and the text fields by id;
// every shown field it does not name gets its value of DEFAULTS. A field it
// names that the form does not show fails the case.
const DEFAULTS = { linkmode: 'link', pre: ['16'], bits: '12', rates: '', tolerance: '', crystals: '', frame: '8N1',
  oversampling: '16', fraction: '0', predivider: '1', 'range-min': '1', 'range-max': '65535' };
const END_DEFAULTS = { mode: '', clock: '', mhz: '', setting: '', register: '', tolerance: '', unit: 'ppm', receiver: '' };
const END_ORDER = ['mode', 'clock', 'mhz', 'setting', 'register', 'tolerance', 'unit', 'receiver'];

// Types TEXT into the text field ID, whatever it held.
async function typeText(page, id, text) {
  const input = page.locator(`#${id}`);
  await input.fill('');
  await input.pressSequentially(text);
}

// Picks the end NAME for end E by typing its name into the picker and Enter.
async function pickEnd(page, e, name) {
  await page.focus(`#${e}-end`);
  await page.keyboard.press('Control+A');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
}

// Fills end E's fields with WANTED over END_DEFAULTS, the end picked first.
async function fillEnd(page, e, wanted) {
  const want = { ...END_DEFAULTS, ...wanted };
  if ((await page.inputValue(`#${e}-end`)) !== want.end) await pickEnd(page, e, want.end);
  for (const f of END_ORDER) {
    const id = `${e}-${f}`;
    if (!(await page.locator(`#${id}`).isVisible())) {
      assert.ok(!(f in wanted), `${id} is not shown`);
      continue;
    }
    if (await page.locator(`#${id}`).evaluate((el) => el.tagName === 'SELECT')) await page.selectOption(`#${id}`, want[f]);
    else if ((await page.inputValue(`#${id}`)) !== want[f]) await typeText(page, id, want[f]);
  }
}

// WAIT(page) waits for the result (a page under a policy that refuses
// waitForFunction's string has its own).
async function fill(page, wanted, wait = settle) {
  const form = { ...DEFAULTS, ...wanted };
  await page.locator(`input[name="view"][value="${form.view}"]`).check();
  if (form.generator) await page.selectOption('#generator', form.generator);
  if (form.mode) await page.locator(`input[name="mode"][value="${form.mode}"]`).check();
  if (form.view === 'link') {
    await page.locator(`input[name="linkmode"][value="${form.linkmode}"]`).check();
    await fillEnd(page, 'a', form.a);
    await fillEnd(page, 'b', form.b);
    const [, bits, parity, stop] = /^(\d)([NEO])(.+)$/.exec(form.frame);
    for (const [id, value] of [['frame-bits', bits], ['frame-parity', parity], ['frame-stop', stop]]) {
      await page.selectOption(`#${id}`, value);
    }
  }
  if (await page.locator('input[name="pre"]').first().isVisible()) {
    for (const pre of ['64', '16', '8', '4']) {
      await page.locator(`input[name="pre"][value="${pre}"]`).setChecked(form.pre.includes(pre));
    }
  }
  for (const [id, text] of Object.entries(form)) {
    if (['view', 'mode', 'linkmode', 'generator', 'pre', 'a', 'b', 'frame'].includes(id)) continue;
    const input = page.locator(`#${id}`);
    if (!(await input.isVisible())) {
      assert.ok(!(id in wanted) || text === '', `${id} is not shown`);
      continue;
    }
    await typeText(page, id, text);
  }
  await wait(page);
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
  { name: 'custom generator', form: { view: 'generator', generator: 'custom', mode: 'detail', predivider: '2', oversampling: '1', fraction: '4', 'range-min': '1', 'range-max': '4095', rates: '115200', frequency: '80' },
    args: ['--generator', 'custom', '--detail', '--oversampling', '1', '--fraction-bits', '4', '--pre-divider', '2', '--range', '1..4095', '--rates', '115200', '80'] },
  { name: 'link of two AVRs', form: { view: 'link', a: { end: 'avr', mode: 'U2X=1', receiver: 'avr-u2x1' }, b: { end: 'avr', clock: 'mhz', mhz: '18.432', mode: 'U2X=1', receiver: 'avr-u2x1' }, frame: '8E1', rates: '115200,9600', frequency: '16' },
    args: ['--end', 'avr,mode=U2X=1,receiver=avr-u2x1', '--end', 'avr,clock=18.432,mode=U2X=1,receiver=avr-u2x1', '--frame', '8E1', '--rates', '115200,9600', '16'] },
  { name: 'link with both clocks given', form: { view: 'link', a: { end: 'stm32', clock: 'mhz', mhz: '72' }, b: { end: 'ftdi-r' }, frame: '8N1', rates: '115200', frequency: '' },
    args: ['--end', 'stm32,clock=72', '--end', 'ftdi-r', '--rates', '115200'] },
  { name: 'link over crystals', form: { view: 'link', linkmode: 'crystals', a: { end: 'stm32', mode: 'OVER8=1' }, b: { end: 'ch340' }, crystals: '8,14.7456,72', rates: '9600,115200,921600' },
    args: ['--end', 'stm32,mode=OVER8=1', '--end', 'ch340', '--crystals', '8,14.7456,72', '--rates', '9600,115200,921600'] },
  { name: 'link over the preset crystals', form: { view: 'link', linkmode: 'crystals', a: { end: 'avr', mode: 'U2X=1' }, b: { end: 'avr', clock: 'mhz', mhz: '16' }, frame: '7E2', crystals: '' },
    args: ['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=16', '--frame', '7E2', '--crystals'] },
  { name: 'decimal comma of a German browser', locale: 'de-DE', separator: ',', form: { view: 'detail', pre: ['16'], rates: '250000', frequency: '3,6864' },
    args: ['--detail', '--pre', '16', '--rates', '250000', '3,6864'] },
];

// Tables written out by hand for a few views, each checked against the
// command line's text output for the same arguments: a table's rows under
// headings in words, a crystal view's grid (the best crystal marked) and its
// details, a detail's records with their nested fields as columns, a link's
// verdict, directions, ends' settings and ends, and a long table split into
// whole runs of its first column, a run longer than a table cut. No table
// restates the form's fields.
const rowsOf = (...lines) => lines.map((line) => line.split('|'));
const RUN_RATES = [...Array.from({ length: 30 }, (_, i) => 1200 * (i + 1)), ...Array(33).fill(9600), 115200].join(',');
const TABLE_HEAD = ['Rate (baud)', '÷16 divisor', '÷16 error %'];
const END_FIELDS = ['mode', 'register', 'actual rate (baud)', 'error %', 'within tolerance', 'setting', 'fault', 'refused'];
const REVIEWED = [
  { name: 'table of two prescalers', form: { view: 'table', pre: ['16', '8'], rates: '9600,115200', frequency: '8' },
    tables: [
      { caption: 'Divisor table', head: ['Rate (baud)', '÷16 divisor', '÷16 error %', '÷8 divisor', '÷8 error %'],
        rows: rowsOf('9600|51| 0.2|103| 0.2', '115200|3|* 8.5*|7|* 8.5*') }] },
  { name: 'crystals', form: { view: 'crystals', pre: ['16'], crystals: '7.3728,16', rates: '9600,115200' },
    tables: [
      { caption: 'Error % by crystal and rate (baud): ✓ within tolerance, ✗ outside',
        head: ['Crystal (MHz)', 'Clock (Hz)', 'Rates within tolerance', '9600', '115200'],
        rows: rowsOf('7.3728 (best)|7372800|2|0.00 ✓|0.00 ✓', '16|16000000|1|0.16 ✓|-3.55 ✗') },
      { caption: 'Each crystal at each rate',
        head: ['Crystal (MHz)', 'Rate (baud)', 'Prescaler', 'Divisor', 'Actual rate (baud)', 'Error %', 'Within tolerance'],
        rows: rowsOf('7.3728|9600|16|47|9600.00|0.00|yes', '7.3728|115200|16|3|115200.00|0.00|yes',
          '16|9600|16|103|9615.38|0.16|yes', '16|115200|16|8|111111.11|-3.55|no') }] },
  { name: 'generator avr in detail', form: { view: 'generator', generator: 'avr', mode: 'detail', rates: '115200', frequency: '16' },
    tables: [
      { caption: 'The generator', head: ['Name', 'Value'], rows: rowsOf('Clock (Hz)|16000000', 'Register name|UBRR') },
      { caption: 'Largest rate', head: ['Mode', 'Largest rate (baud)'], rows: rowsOf('U2X=0|1000000.00', 'U2X=1|2000000.00') },
      // The four drivers: none uses U2X=0 at 115200; each writes UBRR 16
      // with U2X (avr-libc as its 16x setting misses by 3.55 %).
      { caption: 'Settings by rate',
        head: ['Rate (baud)', 'Mode', 'Best register', 'Best actual rate (baud)', 'Best error %', 'Best within tolerance',
          'Driver 1', 'Driver 2', 'Driver 3', 'Driver 4',
          ...[1, 2, 3, 4].flatMap((n) => ['name', 'register', 'actual rate (baud)', 'error %', 'within tolerance', 'fault']
            .map((f) => `Driver ${n} ${f}`))],
        rows: rowsOf('115200|U2X=0|8|111111.11|-3.55|no|-|-|-|-' + '|'.repeat(24),
          '115200|U2X=1|16|117647.06|2.12|no||||' +
          '|avr-libc|16|117647.06|2.12|no|-|ArduinoCore-avr|16|117647.06|2.12|no|-|Arduino-usbserial|16|117647.06|2.12|no|-' +
          '|Due-usbserial|16|117647.06|2.12|no|-') }] },
  { name: 'link of two AVRs', form: { view: 'link', a: { end: 'avr', mode: 'U2X=1' }, b: { end: 'avr', clock: 'mhz', mhz: '18.432' }, rates: '9600', frequency: '8' },
    tables: [
      { caption: 'Verdict by rate', head: ['Rate (baud)', 'Verdict', 'Margin (% of a bit)', 'Drift allowed (ppm)', 'In words'],
        rows: rowsOf('9600|works|36.00|19607|Works both ways at 9600 (8N1): worst sample 36 % of a bit inside; each clock may drift ±1.96 %') },
      { caption: 'Each direction by rate',
        head: ['Rate (baud)', 'Direction', 'Receiver', 'Rate ratio', 'Rate ratio %', 'Slowest taken %', 'Fastest taken %',
          'Window ±%', 'Margin (% of a bit)', 'Worst bit', 'Worst bit number', 'Worst sample late', 'Verdict', 'Drift allowed (ppm)'],
        rows: rowsOf('9600|A → B|avr-u2x0|625/624|100.16|95.36|104.58|4.375|42.22|stop|9|yes|works|21563',
          '9600|B → A|avr-u2x1|624/625|99.84|96.00|103.90|3.750|36.00|stop|9|no|works|19607') },
      { caption: 'Each end\'s setting by rate',
        head: ['Rate (baud)', ...['A', 'B'].flatMap((e) => END_FIELDS.map((f) => `End ${e} ${f}`))],
        rows: rowsOf('9600|U2X=1|103|9615.38|0.16|yes|best|-|no|U2X=0|119|9600.00|0.00|yes|avr-libc|-|no') },
      // The stop bit's spans give the margins: 10 - 9.5778 (late) and
      // 9.3600 - 9 (early) of a bit.
      { caption: 'Samples of one frame, by rate and direction',
        head: ['Rate (baud)', 'Direction', 'Bit', 'Earliest sample (bit times)', 'Latest sample (bit times)',
          'Sent from (bit times)', 'Sent to (bit times)'],
        rows: rowsOf(
          '9600|A → B|start|0.4382|0.5634|0.0000|1.0000', '9600|A → B|1|1.4398|1.5650|1.0000|2.0000',
          '9600|A → B|2|2.4414|2.5666|2.0000|3.0000', '9600|A → B|3|3.4430|3.5682|3.0000|4.0000',
          '9600|A → B|4|4.4446|4.5698|4.0000|5.0000', '9600|A → B|5|5.4462|5.5714|5.0000|6.0000',
          '9600|A → B|6|6.4478|6.5730|6.0000|7.0000', '9600|A → B|7|7.4494|7.5746|7.0000|8.0000',
          '9600|A → B|8|8.4510|8.5762|8.0000|9.0000', '9600|A → B|stop|9.4526|9.5778|9.0000|10.0000',
          '9600|B → A|start|0.3744|0.6240|0.0000|1.0000', '9600|B → A|1|1.3728|1.6224|1.0000|2.0000',
          '9600|B → A|2|2.3712|2.6208|2.0000|3.0000', '9600|B → A|3|3.3696|3.6192|3.0000|4.0000',
          '9600|B → A|4|4.3680|4.6176|4.0000|5.0000', '9600|B → A|5|5.3664|5.6160|5.0000|6.0000',
          '9600|B → A|6|6.3648|6.6144|6.0000|7.0000', '9600|B → A|7|7.3632|7.6128|7.0000|8.0000',
          '9600|B → A|8|8.3616|8.6112|8.0000|9.0000', '9600|B → A|stop|9.3600|9.6096|9.0000|10.0000') },
      { caption: 'Link ends',
        head: ['End', 'Generator', 'Board or chip', 'Mode', 'Clock (Hz)', 'Register given', 'Setting', 'Clock tolerance (ppm)', 'Receiver'],
        rows: rowsOf('A|avr|-|U2X=1|8000000|no|best|0|-', 'B|avr|-|-|18432000|no|avr-libc|0|-') }] },
  { name: 'a long table in runs of its first column', form: { view: 'table', pre: ['16'], rates: RUN_RATES, frequency: '8' },
    tables: [
      { caption: 'Divisor table: Rate (baud) 1200 to 36000', head: TABLE_HEAD,
        rows: rowsOf('1200|415| 0.1', '2400|207| 0.1', '3600|137| 0.6', '4800|103| 0.1', '6000|82| 0.4', '7200|68| 0.6',
          '8400|58| 0.9', '9600|51| 0.2', '10800|45| 0.6', '12000|40| 1.6', '13200|36|* 2.4*', '14400|33|* 2.1*',
          '15600|31| 0.2', '16800|28|* 2.6*', '18000|26|* 2.9*', '19200|25| 0.2', '20400|23|* 2.1*', '21600|22| 0.6',
          '22800|20|* 4.4*', '24000|19|* 4.2*', '25200|18|* 4.4*', '26400|17|* 5.2*', '27600|17| 0.6', '28800|16|* 2.1*',
          '30000|15|* 4.2*', '31200|15| 0.2', '32400|14|* 2.9*', '33600|13|* 6.3*', '34800|13|* 2.6*', '36000|12|* 6.8*') },
      { caption: 'Divisor table: Rate (baud) 9600, rows 1 to 32 of 33', head: TABLE_HEAD, rows: Array(32).fill(['9600', '51', ' 0.2']) },
      { caption: 'Divisor table: Rate (baud) 9600, rows 33 to 33 of 33', head: TABLE_HEAD, rows: [['9600', '51', ' 0.2']] },
      { caption: 'Divisor table: Rate (baud) 115200', head: TABLE_HEAD, rows: rowsOf('115200|3|* 8.5*') }] },
];

async function reviewed(context) {
  const page = await openPage(context, url);
  for (const r of REVIEWED) {
    await check(`reviewed tables: ${r.name}`, async () => {
      await fill(page, r.form);
      assert.equal(await page.locator('.error:not(:empty)').count(), 0, 'no message shown');
      assert.deepEqual(plain(await pageTables(page)), r.tables);
    });
  }
  assert.deepEqual(page.problems, [], 'no script errors');
}

// Requests far too large for one run or very large ones, and values no run
// can take: an address with one, or the same typed into a working page. The
// page runs no task over 200 ms (the page's own long-task observer), shows
// a message (MESSAGE: which one, where the case names it) or, where the case
// gives the command line's output (OUT), draws all of its tables; and a value
// typed afterwards gives the command line's result. EARLY: the value is typed
// as soon as the page answers, while it is still working out the address.
// FIX: the fields typed then, in order, and the command line's arguments for
// the state they give.
const many = (n, value) => Array.from({ length: n }, (_, i) => value(i)).join(',');
const TWO_THOUSAND_CRYSTALS = many(2000, () => '16');
const TWENTY_THOUSAND_RATES = many(20000, (i) => i + 1);
const AT_9600 = ['--pre', '16', '--bits', '12', '--rates', '9600'];
// The divisor table of RATES at 8 MHz, the command line asked a few
// thousand rates at a time (one argument holds at most 128 KiB) and its rows
// joined.
function tableAt8(rates) {
  const list = rates.split(',');
  const parts = [];
  for (let from = 0; from < list.length; from += 5000) {
    const r = native(['--json', '--decimal-separator', '.', ...AT_9600.slice(0, 4), '--rates', list.slice(from, from + 5000).join(','), '8']);
    assert.equal(r.status, 0, r.message);
    parts.push(r.out.trimEnd());
  }
  const open = parts[0].indexOf('"rows": [') + '"rows": ['.length;
  return `${parts[0].slice(0, open)}${parts.map((p) => p.slice(p.indexOf('"rows": [') + 9, -2)).join(', ')}]}`;
}
const HUNDRED_THOUSAND_RATES = many(100000, (i) => i + 1);
const HUNDRED_THOUSAND_EQUAL_RATES = many(100000, () => '9600');
const LINK_CRYSTALS = many(1000, (i) => (1 + i / 100).toFixed(2));
const LINK_RATES = many(1000, (i) => 1200 + i);
const LINK_HASH = `#view=link&linkmode=crystals&crystals=${LINK_CRYSTALS}&rates=${LINK_RATES}`;
const LINK_FIX = {
  fix: [['rates', '9600'], ['crystals', '16']],
  args: ['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=18.432', '--frame', '8N1', '--rates', '9600', '--crystals', '16'],
};
const HOSTILE = [
  { name: '2,000 crystals by 20,000 rates', hash: `#view=crystals&crystals=${TWO_THOUSAND_CRYSTALS}&rates=${TWENTY_THOUSAND_RATES}`,
    fix: [['rates', '9600'], ['crystals', '16']], args: [...AT_9600, '--crystals', '16'] },
  { name: 'the same typed into a working page', typed: true,
    fix: [['rates', '9600'], ['crystals', '16']], args: [...AT_9600, '--crystals', '16'] },
  { name: '100,000 rates', hash: `#rates=${HUNDRED_THOUSAND_RATES}`, out: () => tableAt8(HUNDRED_THOUSAND_RATES),
    fix: [['rates', '9600']], args: [...AT_9600, '8'] },
  { name: 'a link over 1,000 crystals by 1,000 rates', hash: LINK_HASH,
    out: () => native(['--json', '--decimal-separator', '.', '--end', 'avr,mode=U2X=1', '--end', 'avr,clock=18.432',
      '--frame', '8N1', '--rates', LINK_RATES, '--crystals', LINK_CRYSTALS]).out, ...LINK_FIX },
  { name: 'a link over 1,000 crystals by 1,000 rates, typed over while it is worked out', hash: LINK_HASH, early: true, ...LINK_FIX },
  { name: '100,000 equal rates', hash: `#rates=${HUNDRED_THOUSAND_EQUAL_RATES}`, out: () => tableAt8(HUNDRED_THOUSAND_EQUAL_RATES),
    fix: [['rates', '9600']], args: [...AT_9600, '8'] },
  { name: 'a value of 100,000 letters', hash: `#frequency=${'A'.repeat(100000)}`, fix: [['frequency', '8']],
    args: ['--pre', '16', '--bits', '12', '8'] },
  { name: 'a NUL in a value', hash: '#view=table&rates=9600%00&frequency=16',
    message: ['rates-error', 'This value holds a NUL character (U+0000), which no value can hold: remove it.'],
    fix: [['rates', '9600']], args: [...AT_9600, '16'] },
  { name: 'an unknown view', hash: '#view=bogus',
    message: ['form-error', 'The address holds a choice this page does not offer for view: the default is shown instead.'],
    fix: [['rates', '9600']], args: [...AT_9600, '8'] },
];

// The tables drawn, each as its caption, head, number of rows and first and
// last rows: enough to hold a very large result to its layout.
const outline = (page) => page.$$eval('#tables table', (tables) => tables.map((t) => {
  const rows = t.tBodies[0].rows;
  const cells = (r) => (r ? [...r.cells].map((c) => c.textContent) : null);
  return [t.caption.textContent, [...t.tHead.rows[0].cells].map((c) => c.textContent), rows.length,
    cells(rows[0]), cells(rows[rows.length - 1])];
}));

async function hostile() {
  const session = await openContext({ locale: 'en-US' });
  await session.context.addInitScript(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push([entry.startTime, Math.round(entry.duration)]);
    }).observe({ type: 'longtask', buffered: true });
  });
  const typeInto = async (page, id, text) => {
    await page.evaluate((field) => document.getElementById(field).focus(), id);
    await page.keyboard.press('Control+A');
    await page.keyboard.type(text);
    await settle(page);
  };
  // The durations of the tasks over 200 ms that began after FROM (ms of the
  // page's clock).
  const longTasks = (page, from = 0) => page.evaluate((after) =>
    window.longTasks.filter(([start, d]) => start >= after && d > 200).map(([, d]) => d), from);
  try {
    for (const h of HOSTILE) {
      const what = h.out ? 'its tables' : 'a message';
      await check(`hostile ${h.name}: ${h.early ? 'the value typed' : what}, no long task, and typing still works`, async () => {
        let page;
        let from = 0;
        if (h.early) {
          page = await session.context.newPage();
          page.problems = [];
          page.on('pageerror', (error) => page.problems.push(error.message));
          page.on('console', (message) => {
            if (message.type() === 'error') page.problems.push(message.text());
          });
          await page.goto(url + h.hash);
          await page.waitForFunction(() => document.getElementById('generator').options.length > 0);
          assert.equal(await page.getAttribute('body', 'data-ready'), null, 'still working out the address');
        } else {
          page = await openPage(session.context, url + (h.hash || ''), 120000);
        }
        if (h.typed) {
          // A paste each, the crystals left unfinished (a trailing comma) until
          // the rates are in, so that only the last edit asks for it all.
          await page.locator('input[name="view"][value="crystals"]').check();
          await page.focus('#crystals');
          await page.keyboard.insertText(`${TWO_THOUSAND_CRYSTALS},`);
          await page.focus('#rates');
          await page.keyboard.insertText(TWENTY_THOUSAND_RATES);
          await page.focus('#crystals');
          await page.keyboard.press('End');
          await page.keyboard.press('Backspace');
          await settle(page);
        }
        if (!h.early) {
          assert.deepEqual(await longTasks(page), [], 'tasks over 200 ms');
          // The form's messages (a query of the whole page would walk every cell).
          const shown = await page.$eval('#form', (f) => [...f.querySelectorAll('.error:not(:empty)')].map((x) => [x.id, x.textContent]));
          if (h.message) {
            assert.deepEqual(shown, [h.message]);
          } else if (h.out) {
            assert.deepEqual(shown, []);
            const tables = layoutOf(h.out()).map(([caption, head, rows]) =>
              [caption, head, rows.length, rows[0] || null, rows[rows.length - 1] || null]);
            // A very large output is drawn as its first tables, and says so.
            const drawn = await outline(page);
            const status = await page.$eval('#status', (s) => s.textContent);
            if (drawn.length < tables.length) {
              assert.deepEqual(drawn, tables.slice(0, drawn.length));
              assert.equal(status, `The first ${drawn.length} of ${tables.length} tables are shown; the downloads hold all of them.`);
            } else {
              assert.deepEqual(drawn, tables);
              assert.equal(status, '');
            }
          } else {
            assert.equal(shown.length, 1, 'one message shown');
          }
          // What the checks above ran on the page is not the page's.
          from = await page.evaluate(() => performance.now());
        }
        for (const [id, text] of h.fix) await typeInto(page, id, text);
        assert.deepEqual(await page.$$eval('.error:not(:empty)', (e) => e.map((x) => x.textContent)), []);
        await tablesMatch(page, native(['--json', '--decimal-separator', '.', ...h.args]).out);
        assert.deepEqual(await longTasks(page, from), [], 'tasks over 200 ms');
        assert.deepEqual(page.problems, [], 'no script errors');
        await page.close();
      });
    }
  } finally {
    await session.close();
  }
}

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

const plain = (tables) => tables.map(({ caption, head, rows }) => ({ caption, head, rows }));

// The page shows the command line's --json output JSON: see above.
async function tablesMatch(page, json) {
  const shown = await pageTables(page);
  const laidOut = layoutOf(json).map(([caption, head, rows]) => ({ caption, head, rows }));
  assert.deepEqual(plain(shown), laidOut);
  for (const t of shown) assert.ok(t.rowHeaders, 'every row starts with its header cell');
  const cells = new Map();
  for (const t of shown) for (const text of [...t.head, ...t.rows.flat()]) cells.set(text, (cells.get(text) || 0) + 1);
  for (const value of jsonScalars(json)) {
    assert.ok(cells.get(value) > 0, `the command line's ${JSON.stringify(value)} is in a cell`);
    cells.set(value, cells.get(value) - 1);
  }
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
    assert.equal(message,
      `veltrano-table: --generator takes one of ${names.join(', ')} or a chip's name (--help lists them), not '?'`);
  });
  await fill(page, { view: 'generator', generator: 'avr', mode: 'detail', rates: '1200,9600,115200,921600', frequency: '14.7456' });
  for (const mode of ['detail', 'table']) {
    await page.locator(`input[name="mode"][value="${mode}"]`).check();
    await settle(page);
    for (const name of names.filter((n) => n !== 'custom')) {
      await check(`page = command line: generator ${name}, ${mode}`, async () => {
        await page.selectOption('#generator', name);
        await settle(page);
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

// The fields each view shows, reviewed by hand: the groups of index.html
// (data-views) that are not hidden. And for the groups that are an option's
// own, the command line takes that option in the same view exactly where
// the page shows its fields.
// The default ends' own fields: two AVRs, B's clock typed in MHz.
const LINK_END_GROUPS = ['a-clock', 'a-mode', 'a-receiver', 'a-setting', 'a-tolerance',
  'b-clock', 'b-mhz', 'b-mode', 'b-receiver', 'b-setting', 'b-tolerance'];
const FIELDS_SHOWN = [
  [{ view: 'table' }, ['8'], ['frequency', 'prescalers']],
  [{ view: 'detail' }, ['--detail', '8'], ['frequency', 'prescalers', 'tolerance']],
  [{ view: 'crystals' }, ['--crystals'], ['crystal-list', 'prescalers', 'tolerance']],
  [{ view: 'generator', generator: 'avr', mode: 'table' }, ['--generator', 'avr', '8'],
    ['frequency', 'generator', 'tolerance']],
  [{ view: 'generator', generator: 'avr', mode: 'crystals' }, ['--generator', 'avr', '--crystals'],
    ['crystal-list', 'generator', 'tolerance']],
  [{ view: 'generator', generator: 'cp2102', mode: 'detail' }, ['--generator', 'cp2102', '--detail'],
    ['generator', 'tolerance']],
  [{ view: 'generator', generator: 'custom', mode: 'detail' }, ['--generator', 'custom', '--detail', '8'],
    ['custom', 'frequency', 'generator', 'tolerance']],
  [{ view: 'link', linkmode: 'link' }, ['--end', 'avr', '--end', 'stm32,clock=72', '8'],
    [...LINK_END_GROUPS, 'frequency', 'link', 'tolerance']],
  [{ view: 'link', linkmode: 'crystals' }, ['--end', 'avr', '--end', 'stm32,clock=72', '--crystals'],
    [...LINK_END_GROUPS, 'crystal-list', 'link', 'tolerance']],
];
const GROUP_OPTIONS = { prescalers: ['--pre', '16'], tolerance: ['--tolerance', '5'], custom: ['--oversampling', '8'] };

async function fieldsShown(context) {
  const page = await openPage(context, url);
  for (const [choice, args, groups] of FIELDS_SHOWN) {
    await check(`fields shown: ${JSON.stringify(choice)}`, async () => {
      await page.locator(`input[name="view"][value="${choice.view}"]`).check();
      if (choice.generator) await page.selectOption('#generator', choice.generator);
      if (choice.mode) await page.locator(`input[name="mode"][value="${choice.mode}"]`).check();
      if (choice.linkmode) await page.locator(`input[name="linkmode"][value="${choice.linkmode}"]`).check();
      await settle(page);
      const shown = await page.$$eval('#form [data-views]', (els) =>
        [...new Set(els.filter((el) => !el.hidden).map((el) => el.dataset.views))].sort());
      assert.deepEqual(shown, groups);
      assert.equal(native(args).status, 0, native(args).message);
      for (const [group, option] of Object.entries(GROUP_OPTIONS)) {
        const taken = native([...option, ...args]);
        assert.equal(taken.status === 0, shown.includes(group), `${option[0]}: ${taken.message}`);
      }
    });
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
  { name: 'clock of a link\'s end', view: 'link', field: 'b-mhz', text: '18.432x',
    args: ['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=18.432x', '8'] },
  { name: 'tolerance of a link\'s end', view: 'link', field: 'a-tolerance', text: '2000001',
    args: ['--end', 'avr,mode=U2X=1,tolerance=2000001ppm', '--end', 'avr,clock=18.432', '8'] },
  // An empty register value is not passed: choosing to type one changes nothing yet.
  { name: 'register value of a link\'s end', view: 'link', choose: [['b-setting', 'register']], field: 'b-register', text: '0x',
    args: ['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=18.432,register=0x', '8'] },
  // Last: the name picked anew keeps no mode.
  { name: 'name of a link\'s end', view: 'link', field: 'a-end', text: 'avx', pick: true,
    args: ['--end', 'avx', '--end', 'avr,clock=18.432', '8'] },
];

async function badInput(context) {
  const page = await openPage(context, url);
  for (const bad of BAD) {
    await check(`bad ${bad.name}: the command line's message beside the field`, async () => {
      const expected = native(['--decimal-separator', '.', ...bad.args]);
      assert.notEqual(expected.status, 0);
      await page.locator(`input[name="view"][value="${bad.view}"]`).check();
      for (const [id, value] of bad.choose || []) await page.selectOption(`#${id}`, value);
      await settle(page);
      const before = { tables: await page.innerHTML('#tables'), url: page.url() };
      const input = page.locator(`#${bad.field}`);
      const good = await input.inputValue();
      const enter = async (text) => {
        await input.fill(text);
        if (bad.pick) await input.press('Enter');
        await settle(page);
      };
      await enter(bad.text);
      assert.equal(await page.textContent(`#${bad.field}-error`), expected.message);
      assert.equal(await input.getAttribute('aria-invalid'), 'true');
      assert.deepEqual(await page.$$eval('.error:not(:empty)', (e) => e.map((x) => x.id)), [`${bad.field}-error`]);
      assert.equal(await page.innerHTML('#tables'), before.tables);
      assert.equal(page.url(), before.url);
      await enter(good);
      assert.equal(await page.locator('.error:not(:empty)').count(), 0, 'the message goes with the fault');
      for (const [id] of bad.choose || []) await page.selectOption(`#${id}`, '');
    });
  }
  // A choice of view that the ends cannot take: its message beside the choice.
  await check('bad choice: the link over crystals with every clock given', async () => {
    const expected = native(['--end', 'avr,clock=8', '--end', 'avr,clock=16', '--crystals']);
    assert.notEqual(expected.status, 0);
    await fill(page, { view: 'link', a: { end: 'avr', clock: 'mhz', mhz: '8' }, b: { end: 'avr', clock: 'mhz', mhz: '16' }, frequency: '' });
    const before = { tables: await page.innerHTML('#tables'), url: page.url() };
    await page.locator('input[name="linkmode"][value="crystals"]').check();
    await settle(page);
    assert.equal(await page.textContent('#linkmode-error'), expected.message);
    assert.deepEqual(await page.$$eval('.error:not(:empty)', (e) => e.map((x) => x.id)), ['linkmode-error']);
    assert.equal(await page.innerHTML('#tables'), before.tables);
    assert.equal(page.url(), before.url);
    await page.locator('input[name="linkmode"][value="link"]').check();
    await settle(page);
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
      await settle(page);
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
    await settle(page);
    assert.equal(await page.$eval('input[name="view"]:checked', (e) => e.value), 'detail');
    await page.focus('#frequency');
    await page.keyboard.press('End');
    await page.keyboard.type('5');
    await settle(page);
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
      await settle(page);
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
          await settle(page);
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
  await testLoad({ context: en.context, root, native, tablesMatch, check, fill });
  await runCases(en.context, CASES.filter((c) => !c.locale), '.');
  await everyFamily(en.context);
  await fieldsShown(en.context);
  await reviewed(en.context);
  await badInput(en.context);
  await keyboard(en.context);
  await accessibility(en.context);
  await (await import('./test_shell.mjs')).testShell(en.context, { url, native, check, axe: axeSource });
  await (await import('./test_results.mjs')).default(en.context, { url, native, check, settle, fill, axeSource, pageScope });
  await testForms(en.context, { check, native, tablesMatch, settle, root, url, axeSource });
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
await hostile();

console.log(failures === 0 ? 'all page tests passed' : `${failures} page test(s) failed`);
process.exit(failures === 0 ? 0 : 1);
