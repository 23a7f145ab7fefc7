// The results as a person reads them, in Chromium: headings in words from
// the page's map, no table restating the form, the crystal grid (its best
// crystals marked, sorted from the keyboard), a link's sentences first and
// visible at once, the timing diagram's worst sample against its bit, the
// generator's error chart against its tolerance, and axe-core's checks of
// the pictures. web/test.mjs calls it with its browser context and helpers.
import assert from 'node:assert/strict';
import { openContext, openPage } from './chromium.mjs';

const DUE = { view: 'link', a: { end: 'due' }, b: { end: 'due:usb' }, rates: '115200,230400', frequency: '' };
const DUE_ARGS = ['--end', 'due', '--end', 'due:usb', '--rates', '115200,230400'];

// The texts of every table on the page: {caption, head, rows}.
const tablesOn = (page) => page.$$eval('#tables table', (tables) => tables.map((t) => ({
  caption: t.caption.textContent,
  head: [...t.tHead.rows[0].cells].map((c) => c.textContent),
  rows: [...t.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
})));

export default async function testResults(context, { url, native, check, fill, axeSource, pageScope: V }) {
  const json = (args) => {
    const r = native(['--json', '--decimal-separator', '.', ...args]);
    assert.equal(r.status, 0, r.message);
    return V.parseJson(r.out);
  };
  const page = await openPage(context, url);

  // Every heading of the map as a table shows it, alone or after its group's
  // words (its first letter then in lower case).
  const mapHeadings = [...V.HEADINGS.keys()].map((key) => V.headingOf([key.split(' ').pop()], key.split(' ').slice(0, -1).join(' ')));
  const fromMap = (head) => /^\d+$/.test(head) || mapHeadings.some((h) => head === h || head.endsWith(` ${h[0].toLowerCase()}${h.slice(1)}`));
  const keysOf = (value, out = new Set()) => {
    if (value instanceof Map) for (const [k, v] of value) { out.add(k); keysOf(v, out); } else if (Array.isArray(value)) value.forEach((v) => keysOf(v, out));
    return out;
  };
  const VIEWS = [
    [{ view: 'table', pre: ['16', '8'], rates: '9600,115200', frequency: '8' }, ['--pre', '16,8', '--rates', '9600,115200', '8']],
    [{ view: 'detail', pre: ['16'], rates: '9600', frequency: '8' }, ['--detail', '--pre', '16', '--rates', '9600', '8']],
    [{ view: 'crystals', pre: ['16'], crystals: '7.3728,16', rates: '9600' }, ['--pre', '16', '--crystals', '7.3728,16', '--rates', '9600']],
    [{ view: 'generator', generator: 'stm32', mode: 'detail', rates: '9600', frequency: '36' }, ['--generator', 'stm32', '--detail', '--rates', '9600', '36']],
    [{ view: 'generator', generator: 'msp430-eusci', mode: 'table', rates: '9600', frequency: '1' }, ['--generator', 'msp430-eusci', '--rates', '9600', '1']],
    [DUE, DUE_ARGS],
    [{ view: 'link', linkmode: 'crystals', a: { end: 'stm32' }, b: { end: 'ch340' }, crystals: '8,16', rates: '9600' },
      ['--end', 'stm32', '--end', 'ch340', '--crystals', '8,16', '--rates', '9600']],
  ];
  for (const [form, args] of VIEWS) {
    await check(`results: headings in words from the map, no raw key, ${args.join(' ')}`, async () => {
      await fill(page, form);
      const keys = keysOf(json(args));
      const heads = (await tablesOn(page)).flatMap((t) => t.head);
      assert.ok(heads.length > 0);
      assert.deepEqual(heads.filter((h) => keys.has(h) || /_/.test(h)), [], 'raw keys as headings');
      // A divisor table's register columns are named by the register ("U2X=0 UBRR").
      assert.deepEqual(heads.filter((h) => !fromMap(h) && !/ [A-Z][A-Za-z0-9/]*$/.test(h)), [], 'headings not from the map');
    });
  }

  await check('results: no table restates the form (clock typed, divisor bits, generator, frame)', async () => {
    for (const [form, args, echoes] of [
      [{ view: 'table', pre: ['16'], bits: '12', rates: '9600', frequency: '8' }, ['--pre', '16', '--rates', '9600', '8'], ['8000000', '4095']],
      [{ view: 'generator', generator: 'stm32', mode: 'detail', rates: '9600', frequency: '36' }, ['--generator', 'stm32', '--detail', '--rates', '9600', '36'], ['stm32']],
      [DUE, DUE_ARGS, ['8N1']],
    ]) {
      await fill(page, form);
      const top = json(args);
      for (const key of V.formKeysOf(top)) assert.ok(top.has(key));
      const cells = (await tablesOn(page)).flatMap((t) => [...t.head, ...t.rows.flat()]);
      assert.deepEqual(echoes.filter((e) => cells.includes(e)), [], `echoed in ${args.join(' ')}`);
    }
  });

  // --- The crystal grid -----------------------------------------------------
  const gridOf = (p) => p.$eval('#tables table[data-kind^="grid"]', (t) => ({
    head: [...t.tHead.rows[0].cells].map((c) => c.textContent),
    sort: [...t.tHead.rows[0].cells].map((c) => c.getAttribute('aria-sort')),
    rows: [...t.tBodies[0].rows].map((r) => ({ cells: [...r.cells].map((c) => c.textContent), best: r.classList.contains('best'),
      shades: [...r.cells].slice(3).map((c) => c.className) })),
  }));
  await check('results: the crystal grid marks its best crystals in text and shades each cell as its text says', async () => {
    await fill(page, { view: 'crystals', pre: ['16'], crystals: '7.3728,16,20,14.7456', rates: '9600,115200,230400' });
    const top = json(['--pre', '16', '--crystals', '7.3728,16,20,14.7456', '--rates', '9600,115200,230400']);
    const grid = await gridOf(page);
    const crystals = top.get('crystals');
    const most = Math.max(...crystals.map((c) => Number(c.get('within').num)));
    assert.equal(grid.rows.length, crystals.length, 'one row a crystal');
    crystals.forEach((c, n) => {
      const best = Number(c.get('within').num) === most;
      assert.equal(grid.rows[n].cells[0], c.get('mhz') + (best ? ' (best)' : ''));
      assert.equal(grid.rows[n].best, best);
      c.get('settings').forEach((s, i) => {
        assert.equal(grid.rows[n].cells[3 + i], `${s.get('error').num} ${s.get('within') ? '✓' : '✗'}`);
        assert.equal(grid.rows[n].shades[i], s.get('within') ? 'good' : 'bad');
      });
    });
    assert.ok(grid.rows.some((r) => !r.best) && grid.rows.some((r) => r.best), 'some best, some not');
  });

  await check('results: the crystal grid sorts from the keyboard, by a rate\'s error and back', async () => {
    const button = page.locator('#tables table[data-kind^="grid"] thead th:nth-child(5) button');
    await button.focus();
    await page.keyboard.press('Enter');
    let grid = await gridOf(page);
    const sizes = grid.rows.map((r) => Math.abs(parseFloat(r.cells[4])));
    assert.deepEqual(sizes, [...sizes].sort((a, b) => a - b), 'smallest error first');
    assert.equal(grid.sort[4], 'ascending');
    assert.ok(grid.sort.every((s, n) => n === 4 || s === 'none'));
    await page.keyboard.press(' ');
    grid = await gridOf(page);
    const again = grid.rows.map((r) => Math.abs(parseFloat(r.cells[4])));
    assert.deepEqual(again, [...again].sort((a, b) => b - a), 'largest error first');
    assert.equal(grid.sort[4], 'descending');
    // Sorting keeps each row whole: its best mark and shading go with it.
    for (const r of grid.rows) assert.equal(r.best, r.cells[0].endsWith(' (best)'));
    // The crystal's column by its value (the mark after it is no number).
    await page.locator('#tables table[data-kind^="grid"] thead th:nth-child(1) button').focus();
    await page.keyboard.press('Enter');
    const names = (await gridOf(page)).rows.map((r) => parseFloat(r.cells[0]));
    assert.deepEqual(names, [7.3728, 14.7456, 16, 20]);
  });

  await check('results: a link\'s crystal grid gives each verdict and margin, the best crystals first when sorted', async () => {
    const args = ['--end', 'stm32,mode=OVER8=1', '--end', 'ch340', '--crystals', '8,14.7456,72', '--rates', '9600,115200,921600'];
    await fill(page, { view: 'link', linkmode: 'crystals', a: { end: 'stm32', mode: 'OVER8=1' }, b: { end: 'ch340' }, crystals: '8,14.7456,72', rates: '9600,115200,921600' });
    const top = json(args);
    const grid = await gridOf(page);
    top.get('crystals').forEach((c, n) => c.get('links').forEach((l, i) => {
      const link = l.get('link');
      const text = link.get('margin') === null ? link.get('verdict') : `${link.get('verdict')} ${link.get('margin').num}`;
      assert.equal(grid.rows[n].cells[3 + i], text);
      assert.equal(grid.rows[n].shades[i], link.get('verdict') === 'works' ? 'good' : 'bad');
    }));
    await page.locator('#tables table[data-kind^="grid"] thead th:nth-child(3) button').focus();
    await page.keyboard.press('Enter');
    const counts = (await gridOf(page)).rows.map((r) => Number(r.cells[2]));
    assert.deepEqual(counts, [...counts].sort((a, b) => b - a), 'most rates that work first');
  });

  // --- A link's answer and its frame ------------------------------------------
  for (const [name, viewport] of [['1280×800', { width: 1280, height: 800 }], ['375 px', { width: 375, height: 800 }]]) {
    await check(`results: the Due's sentences come first and show without scrolling at ${name}`, async () => {
      const session = await openContext({ viewport });
      try {
        // The view opened from its address, as a shared link opens it.
        const p = await openPage(session.context, `${url}#view=link&end-a=due&end-b=due:usb&rates=115200,230400&frequency=`);
        const wanted = json(DUE_ARGS).get('records').map((r) => r.get('link').get('summary'));
        assert.equal(wanted.length, 2);
        assert.match(wanted[0], /^Works/);
        assert.match(wanted[1], /^Fails/);
        assert.deepEqual(await p.$$eval('#answer li', (items) => items.map((i) => i.textContent)), wanted);
        const box = await p.$eval('#answer', (e) => {
          const r = e.getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, first: e.compareDocumentPosition(document.getElementById('tables')) & Node.DOCUMENT_POSITION_FOLLOWING };
        });
        assert.ok(box.top >= 0 && box.bottom <= viewport.height, `the answer lies at ${box.top}..${box.bottom}`);
        assert.ok(box.first, 'the answer comes before the tables');
        assert.deepEqual(p.problems, []);
      } finally {
        await session.close();
      }
    });
  }

  // The worst sample's span and its bit's box in the diagram drawn.
  const worstOf = (p) => p.$eval('#pictures svg.frame', (svg) => {
    const worst = svg.querySelector('rect.worst');
    const sent = worst.parentNode.querySelector('rect.sent');
    const span = (r) => [Number(r.getAttribute('x')), Number(r.getAttribute('x')) + Number(r.getAttribute('width'))];
    return { bit: worst.parentNode.dataset.bit, sample: span(worst), box: span(sent), outside: worst.classList.contains('outside'),
      label: svg.getAttribute('aria-label'), role: svg.getAttribute('role'), outsides: svg.querySelectorAll('rect.sample.outside').length };
  });
  await check('results: the diagram draws a failing direction\'s worst sample outside its bit, a working one\'s inside', async () => {
    await fill(page, DUE);
    const top = json(DUE_ARGS);
    const options = await page.$$eval('#frame-pick option', (o) => o.map((x) => x.textContent));
    assert.deepEqual(options, ['115200 baud, A → B', '115200 baud, B → A', '230400 baud, A → B', '230400 baud, B → A']);
    for (const [n, rate, key] of [[2, '230400', 'a_to_b'], [3, '230400', 'b_to_a'], [0, '115200', 'a_to_b'], [1, '115200', 'b_to_a']]) {
      const d = top.get('records').find((r) => r.get('baud').num === rate).get(key);
      await page.focus('#frame-pick');
      await page.selectOption('#frame-pick', { index: n });
      const w = await worstOf(page);
      const failing = d.get('verdict') === 'fails';
      const samples = d.get('samples');
      assert.equal(w.bit, samples[Number(d.get('worst_bit').num)].get('bit'));
      const inside = w.sample[0] >= w.box[0] && w.sample[1] <= w.box[1];
      assert.equal(inside, !failing, `${rate} ${key}: the worst sample ${w.sample} against its bit ${w.box}`);
      assert.equal(w.outside, failing);
      assert.equal(w.role, 'img');
      assert.ok(w.label.includes(`margin ${d.get('margin').num} % of a bit, ${failing ? 'outside' : 'inside'} its bit`), w.label);
      assert.equal(await page.$eval('#pictures figcaption', (c) => c.textContent), w.label);
      // Every span outside the bit as sent is drawn so, and only those.
      const figure = (s, key) => Number(s.get(key).num);
      const outside = samples.filter((s) => s.get('from') !== null &&
        !(figure(s, 'from') >= figure(s, 'sent_from') && figure(s, 'to') < figure(s, 'sent_to'))).length;
      assert.ok(failing ? outside > 0 : outside === 0);
      assert.equal(w.outsides, outside);
    }
  });

  // --- A generator's error chart ---------------------------------------------
  await check('results: the generator\'s chart marks each error outside the tolerance asked, ±2 % where none is', async () => {
    const rates = '9600,57600,115200,230400';
    for (const tolerance of ['', '3']) {
      await fill(page, { view: 'generator', generator: 'avr', mode: 'table', rates, frequency: '16', tolerance });
      const top = json(['--generator', 'avr', '--rates', rates, '16']);
      const columns = top.get('columns');
      const errors = top.get('rows').flatMap((row) => columns.map((c, n) => [c, row[n]]).filter(([c]) => c.endsWith('_error%'))
        .map(([, text]) => parseFloat(text.replace(/[*\s]/g, ''))));
      const limit = tolerance === '' ? 2 : 3;
      const chart = await page.$eval('#pictures svg.chart', (svg) => ({
        points: svg.querySelectorAll('.point').length, off: svg.querySelectorAll('.point.off').length,
        label: svg.getAttribute('aria-label'),
      }));
      assert.equal(chart.points, errors.length);
      assert.equal(chart.off, errors.filter((e) => Math.abs(e) > limit).length);
      assert.ok(chart.off > 0 && chart.off < chart.points, 'some in, some out');
      assert.ok(chart.label.includes(`±${limit} %`), chart.label);
    }
  });

  await check('results: no script errors', async () => assert.deepEqual(page.problems, []));
  await page.close();

  // --- axe-core with the pictures -----------------------------------------------
  // (axe-core's own reads of the style sheet from the disk fail: a page of
  // its own.)
  const axePage = await openPage(context, url);
  await axePage.addScriptTag({ content: axeSource });
  for (const [name, form] of [
    ['the link with its answer and diagram', DUE],
    ['the generator with its chart', { view: 'generator', generator: 'avr', mode: 'table', rates: '9600,115200', frequency: '16' }],
    ['the crystal grid, sorted', { view: 'crystals', pre: ['16'], crystals: '7.3728,16', rates: '9600,115200' }],
  ]) {
    await check(`results: axe-core finds no violations, ${name}`, async () => {
      await fill(axePage, form);
      if (form.view === 'crystals') await axePage.locator('#tables table[data-kind^="grid"] thead th:nth-child(4) button').press('Enter');
      assert.ok(await axePage.locator('#pictures svg, #tables table[data-kind^="grid"]').count() > 0);
      const result = await axePage.evaluate(() => window.axe.run(document));
      assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    });
  }
  await axePage.close();
}
