// The page's shell in Chromium (test.mjs calls testShell): copying the link,
// a table as drawn and the code from the keyboard, through the clipboard
// and through each fallback; the code section against veltrano-table
// --code c; the theme kept over a reload and there before the first paint,
// also where storage throws; axe-core in both themes; the print style.
import assert from 'node:assert/strict';

// NATIVE(args): veltrano-table's {status, out, message}; CHECK(name, body):
// test.mjs's runner; AXE: axe-core's source.
export async function testShell(context, { url, native, check, axe }) {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await copying(context, url, check);
  await code(context, url, native, check);
  await themes(context, url, check, axe);
  await printing(context, url, check);
}

// The result and its code shown (see page.js and shell.js).
const settle = (page) => page.waitForFunction(() => document.body.dataset.pending === undefined
  && document.getElementById('code-section').dataset.pending === undefined, null, { timeout: 60000 });

const GENERATOR_AVR = '#view=generator&generator=avr&mode=table&rates=9600,115200&frequency=16';

async function open(context, url, hash = '') {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') page.problems.push(message.text()); });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(url + hash);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 30000 });
  await settle(page);
  return page;
}

// Tabs from the top of the page until the focus is on SELECTOR.
async function tabTo(page, selector) {
  await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
  for (let n = 0; n < 150; n++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((s) => document.activeElement.matches(s), selector)) return;
  }
  assert.fail(`Tab never reaches ${selector}`);
}

// The clipboard is set to EMPTY before each copy; copied() waits until a
// copy has changed it (5 s at most) and gives its text.
const EMPTY = '(nothing copied)';
const clear = (page) => page.evaluate((t) => navigator.clipboard.writeText(t), EMPTY);
async function copied(page) {
  for (let n = 0; n < 100; n++) {
    const text = await page.evaluate(() => navigator.clipboard.readText());
    if (text !== EMPTY) return text;
    await page.waitForTimeout(50);
  }
  return EMPTY;
}
const said = (page) => page.$eval('#copy-status', (p) => p.textContent.trim());

// The first table of the results (the generator's summary) as tab-separated
// text, written out from the drawn table.
const AVR_SUMMARY_TSV = 'Name\tValue\nClock (Hz)\t16000000\n';

async function copying(context, url, check) {
  const page = await open(context, url, GENERATOR_AVR);
  await check('copy from the keyboard: the link (Enter), a table as drawn (Space), the code (Enter)', async () => {
    for (const [selector, key, expected, what] of [
      ['#copy-link', 'Enter', page.url(), 'the link to this page'],
      ['#tables .copy-table', 'Space', AVR_SUMMARY_TSV, 'the table The generator as tab-separated text'],
      ['#copy-code', 'Enter', await page.textContent('#code'), 'the code'],
    ]) {
      await clear(page);
      await tabTo(page, selector);
      await page.keyboard.press(key);
      assert.equal(await copied(page), expected, selector);
      await page.waitForFunction((s) => document.activeElement.matches(s) && document.activeElement.textContent === 'Copied', selector);
      assert.equal(await said(page), `Copied ${what}.`);
    }
    assert.ok(page.url().includes('generator=avr'), 'the link holds the state');
  });

  await check('copy a table: its cells as drawn, a tab, a line break or a quote in double quotes, spanned columns and rows kept', async () => {
    // The summary drawn over, with a second row: a head cell two columns
    // wide, the first body cell two rows high (the row below without its
    // own).
    await page.$eval('#tables table', (table) => {
      const added = table.tBodies[0].insertRow();
      for (const text of ['Generator', 'avr']) added.insertCell().textContent = text;
      const [first, second] = table.tBodies[0].rows;
      table.tHead.rows[0].cells[1].colSpan = 2;
      first.cells[0].rowSpan = 2;
      first.cells[1].textContent = 'a\tb';
      second.cells[0].remove();
      second.cells[0].textContent = 'say "x"\nagain';
    });
    await clear(page);
    await page.click('#tables .copy-table');
    assert.equal(await copied(page), 'Name\tValue\t\nClock (Hz)\t"a\tb"\n\t"say ""x""\nagain"\n');
  });
  await page.close();

  // The clipboard API refused (as a page from the disk may be): the copy
  // command; that refused too, the text selected for the user to copy.
  const refuseApi = () => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
  };
  const refuseCommand = () => { document.execCommand = () => false; };
  const fallback = await open(context, url, GENERATOR_AVR);
  await check('copy where the clipboard API refuses: the copy command puts the text on the clipboard', async () => {
    await clear(fallback);
    await fallback.evaluate(refuseApi);
    await tabTo(fallback, '#tables .copy-table');
    await fallback.keyboard.press('Enter');
    assert.equal(await copied(fallback), AVR_SUMMARY_TSV);
    await fallback.waitForFunction(() => document.activeElement.textContent === 'Copied');
    assert.equal(await fallback.locator('.copy-fallback').count(), 0);
  });
  await check('copy where the browser refuses both: the text selected in a box for the user, Escape closes it', async () => {
    await fallback.evaluate(refuseCommand);
    await tabTo(fallback, '#copy-link');
    await fallback.keyboard.press('Enter');
    await fallback.waitForFunction(() => document.activeElement.id === 'copy-fallback-text');
    const selected = await fallback.evaluate(() => {
      const area = document.activeElement;
      return area.value.slice(area.selectionStart, area.selectionEnd);
    });
    assert.equal(selected, fallback.url());
    assert.ok(await fallback.isVisible('.copy-fallback label'));
    assert.match(await said(fallback), /^Not copied: the link to this page is selected/);
    assert.equal(await fallback.textContent('#copy-link'), 'Copy link', 'no "Copied" for a copy not made');
    await fallback.keyboard.press('Escape');
    assert.equal(await fallback.locator('.copy-fallback').count(), 0);
    assert.equal(await fallback.evaluate(() => document.activeElement.id), 'copy-link');
    assert.deepEqual(fallback.problems, [], 'no script errors');
  });
  await fallback.close();
}

// The code section for a form as a user sets it: the command line's --code c
// output byte for byte, its refusal, or no section where the view takes no
// --code. Run in this order on one page, so that the section follows the
// form.
const CODE_CASES = [
  { name: 'avr at 16 MHz', form: { generator: 'avr', rates: '9600,115200', frequency: '16' },
    args: ['--generator', 'avr', '--rates', '9600,115200', '--code', 'c', '16'] },
  { name: 'stm32f1 at 72 MHz', form: { generator: 'stm32f1', rates: '9600,115200,921600', frequency: '72' },
    args: ['--generator', 'stm32f1', '--rates', '9600,115200,921600', '--code', 'c', '72'] },
  { name: 'nrf52 on its own clock', form: { generator: 'nrf52', rates: '115200' },
    args: ['--generator', 'nrf52', '--rates', '115200', '--code', 'c'] },
  { name: 'ftdi-r, set by its host', form: { generator: 'ftdi-r', rates: '115200' }, refused: true,
    args: ['--generator', 'ftdi-r', '--rates', '115200', '--code', 'c'] },
  { name: 'avr in detail', form: { generator: 'avr', mode: 'detail', rates: '9600', frequency: '16' }, none: true },
  { name: 'the custom generator', form: { generator: 'custom', mode: 'table' }, none: true },
  { name: 'the divisor table', form: { view: 'table' }, none: true },
];

async function code(context, url, native, check) {
  const page = await open(context, url);
  for (const c of CODE_CASES) {
    await check(`code section: ${c.name}`, async () => {
      const form = { view: 'generator', mode: 'table', ...c.form };
      await page.locator(`input[name="view"][value="${form.view}"]`).check();
      if (form.view === 'generator') {
        await page.selectOption('#generator', form.generator);
        await page.locator(`input[name="mode"][value="${form.mode}"]`).check();
      }
      for (const id of ['rates', 'frequency']) if (id in form) await page.fill(`#${id}`, form[id]);
      await settle(page);
      assert.equal(await page.locator('.error:not(:empty)').count(), 0, 'no message shown');
      if (c.none) {
        assert.equal(await page.isVisible('#code-section'), false);
        return;
      }
      const expected = native(c.args);
      assert.equal(expected.status === 0, !c.refused, expected.message);
      assert.ok(await page.isVisible('#code-section'));
      if (c.refused) {
        assert.equal(await page.textContent('#code-refusal'), expected.message);
        assert.equal(await page.isVisible('#code'), false);
        assert.equal(await page.isVisible('#copy-code'), false);
      } else {
        assert.equal(await page.$eval('#code', (pre) => pre.textContent), expected.out);
        assert.equal(await page.textContent('#code-refusal'), '');
      }
      assert.deepEqual(page.problems, [], 'no script errors');
    });
  }
  await page.close();
}

// The page's background: the theme shown.
const background = (page) => page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
const LIGHT = 'rgb(255, 255, 255)';
const DARK = 'rgb(18, 18, 18)';

// The theme on <html> when the body first appears, before anything is
// painted.
function recordFirstTheme() {
  new MutationObserver((_, observer) => {
    if (document.body === null) return;
    window.themeAtBody = document.documentElement.dataset.theme || 'system';
    observer.disconnect();
  }).observe(document, { childList: true, subtree: true });
}

async function themes(context, url, check, axe) {
  const page = await open(context, url);
  await page.addInitScript(recordFirstTheme);
  await check('theme: chosen from the keyboard, kept over a reload, there before the first paint, the system\'s followed', async () => {
    // [system's scheme, the radio moved to with the arrow keys, the theme shown]
    for (const [system, choice, shown] of [['light', 'dark', DARK], ['dark', 'light', LIGHT], ['dark', 'system', DARK],
      ['light', 'system', LIGHT]]) {
      await page.emulateMedia({ colorScheme: system });
      await tabTo(page, 'input[name="theme"]:checked');
      for (let n = 0; n < 3 && !(await page.isChecked(`input[name="theme"][value="${choice}"]`)); n++) {
        await page.keyboard.press('ArrowRight');
      }
      assert.equal(await background(page), shown, `${choice} under a ${system} system, chosen`);
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.ready === 'true');
      assert.equal(await page.evaluate(() => window.themeAtBody), choice);
      assert.ok(await page.isChecked(`input[name="theme"][value="${choice}"]`));
      assert.equal(await background(page), shown, `${choice} under a ${system} system, reloaded`);
    }
    assert.equal(await page.evaluate(() => localStorage.getItem('veltrano-theme')), null, 'the system\'s keeps nothing');
    assert.deepEqual(page.problems, [], 'no script errors');
  });

  // (axe-core's own requests for the style sheets fail on a page from the
  // disk, and say so on the console.)

  await check('axe-core: no violations in either theme, the table, generator (with its code) and link views', async () => {
    await page.emulateMedia({ colorScheme: 'light' });
    for (const theme of ['light', 'dark']) {
      await page.locator(`input[name="theme"][value="${theme}"]`).check();
      for (const hash of ['#view=table&rates=9600,115200&frequency=8', GENERATOR_AVR,
        '#view=link&rates=9600,115200&frequency=8']) {
        await page.goto(url + hash);
        await page.waitForFunction(() => document.body.dataset.ready === 'true');
        await settle(page);
        assert.equal(await background(page), theme === 'dark' ? DARK : LIGHT);
        await page.addScriptTag({ content: axe });
        const result = await page.evaluate(() => window.axe.run(document));
        assert.deepEqual(result.violations.map((v) => `${theme} ${hash}: ${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
      }
    }
    await page.locator('input[name="theme"][value="system"]').check();
  });
  await page.close();

  await check('theme: where storage throws, the choice holds for the visit and nothing fails', async () => {
    const refused = await context.newPage();
    const problems = [];
    refused.on('pageerror', (error) => problems.push(error.message));
    await refused.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
    });
    await refused.emulateMedia({ colorScheme: 'light' });
    await refused.goto(url);
    await refused.waitForFunction(() => document.body.dataset.ready === 'true');
    await refused.locator('input[name="theme"][value="dark"]').check();
    assert.equal(await background(refused), DARK);
    await refused.reload();
    await refused.waitForFunction(() => document.body.dataset.ready === 'true');
    assert.ok(await refused.isChecked('input[name="theme"][value="system"]'));
    assert.equal(await background(refused), LIGHT);
    assert.deepEqual(problems, []);
    await refused.close();
  });
}

async function printing(context, url, check) {
  const page = await open(context, url, GENERATOR_AVR);
  await check('print: light whatever the theme, no buttons, the choices as their chosen labels, the results shown', async () => {
    await page.locator('input[name="theme"][value="dark"]').check();
    await page.emulateMedia({ media: 'print' });
    assert.equal(await background(page), LIGHT);
    const shown = (selector) => page.$$eval(selector, (els) => els.map((e) => e.checkVisibility()));
    const buttons = await shown('button');
    assert.ok(buttons.length >= 5, 'the copy and download buttons are there');
    assert.deepEqual(buttons.filter(Boolean), [], 'no button printed');
    assert.deepEqual(await shown('input[type="radio"], input[type="checkbox"]').then((v) => v.filter(Boolean)), []);
    assert.deepEqual(await page.$$eval('#form label', (labels) => labels.filter((l) => l.checkVisibility()
      && l.querySelector('input[type="radio"]')).map((l) => l.textContent.trim())), ['Baud generator', 'Modes as columns']);
    assert.equal(await page.isVisible('header .theme'), false);
    for (const selector of ['#code', '#tables table', '#frequency']) assert.ok(await page.isVisible(selector), selector);
    assert.equal(await page.$eval('#frequency', (e) => getComputedStyle(e).borderTopStyle), 'none');
    await page.emulateMedia({ media: 'screen' });
    assert.equal(await background(page), DARK);
    await page.locator('input[name="theme"][value="system"]').check();
    assert.deepEqual(page.problems, [], 'no script errors');
  });
  await page.close();
}
