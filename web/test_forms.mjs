// The form in Chromium: a link's ends picked through their forms (by the
// keyboard alone), the fields an end cannot take never passed, the address
// in its canonical form across languages, Back, Forward and a pasted
// address, and axe-core's checks of the new fields. Called by test.mjs:
//   await testForms(context, {check, native, tablesMatch, settle, root, url, axeSource})
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openContext, openPage } from './chromium.mjs';

export async function testForms(context, { check, native, tablesMatch, settle, root, url, axeSource }) {
  const cli = join(root, 'build', 'cli', 'veltrano-table');
  // The command line's --json output of ARGS, under a decimal SEPARATOR.
  const json = (args, separator = '.') => {
    const r = native(['--json', '--decimal-separator', separator, ...args]);
    assert.equal(r.status, 0, r.message);
    return r.out;
  };
  const shownErrors = (page) => page.$$eval('#form .error:not(:empty)', (e) => e.map((x) => `${x.id}: ${x.textContent}`));

  // Presses Tab until the element focused passes TEST (a function of it,
  // run in the page), at most 100 times.
  async function tabUntil(page, test, what) {
    for (let n = 0; n < 100; n++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(test)) return;
    }
    assert.fail(`Tab never reached ${what}`);
  }
  const tabTo = (page, id) => tabUntil(page, new Function(`return document.activeElement.id === ${JSON.stringify(id)};`), id);
  // From the top of the page, the view NAME by its radio group's arrows.
  async function viewByKeyboard(page, name) {
    await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
    await tabUntil(page, () => document.activeElement.name === 'view', 'the view');
    for (let n = 0; n < 5 && await page.evaluate(() => document.activeElement.value) !== name; n++) {
      await page.keyboard.press('ArrowDown');
    }
    assert.equal(await page.evaluate(() => document.activeElement.value), name);
    await settle(page);
  }
  // The name of the option the focused picker marks, or null.
  const activeOption = (page) => page.evaluate(() => {
    const id = document.activeElement.getAttribute('aria-activedescendant');
    const option = id && document.getElementById(id);
    return option && option.getAttribute('aria-selected') === 'true' ? option.querySelector('.name').textContent : null;
  });
  // In the focused picker: ArrowDown until NAME is marked, then Enter.
  async function arrowTo(page, name) {
    for (let n = 0; n < 200 && await activeOption(page) !== name; n++) await page.keyboard.press('ArrowDown');
    assert.equal(await activeOption(page), name);
    await page.keyboard.press('Enter');
    await settle(page);
  }

  // The Due's own link, picked from the list by the keyboard alone: no
  // text typed but the rates, the page's download byte-equal to the
  // command line's. Both ends carry their clocks: no frequency is offered.
  await check('forms: the Due and its 16U2 picked by the keyboard alone = the command line', async () => {
    const page = await openPage(context, url);
    await viewByKeyboard(page, 'link');
    await tabTo(page, 'a-end');
    await arrowTo(page, 'due');
    await tabTo(page, 'b-end');
    await arrowTo(page, 'due:usb');
    await tabTo(page, 'rates');
    await page.keyboard.type('115200,230400');
    await settle(page);
    assert.deepEqual(await shownErrors(page), []);
    assert.equal(await page.isVisible('#frequency'), false, 'no frequency for two clocked ends');
    const r = spawnSync(cli, ['--end', 'due', '--end', 'due:usb', '--rates', '115200,230400', '--json'],
      { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
    assert.equal(r.status, 0, r.stderr);
    await tablesMatch(page, r.stdout);
    await tabTo(page, 'download-json');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    assert.equal(readFileSync(await download.path(), 'utf8'), r.stdout);
    assert.deepEqual(page.problems, [], 'no script errors');
    await page.close();
  });

  // Steps on a fresh page's link view (opened with ADDRESS where given),
  // each an action or the command line's arguments the page must then
  // answer as: a field given a value while it was shown, then hidden, or
  // given by an address where it is hidden, is not passed.
  const HIDDEN = [
    { name: 'a clock typed, then a board picked: the board\'s own clock, no frequency',
      steps: [['select', 'a-clock', 'mhz'], ['type', 'a-mhz', '20'],
        ['expect', ['--end', 'avr,mode=U2X=1,clock=20', '--end', 'avr,clock=18.432']],
        ['pick', 'a', 'uno'], ['pick', 'b', 'uno:usb'], ['expect', ['--end', 'uno', '--end', 'uno:usb']]] },
    { name: 'an address holding a board\'s clock, a register and a frequency that do not apply',
      address: '#view=link&a-end=uno&a-clock=mhz&a-mhz=20&a-register=5&b-end=uno%3Ausb&b-clock=mhz&b-mhz=12&frequency=16',
      steps: [['expect', ['--end', 'uno', '--end', 'uno:usb']]] },
    { name: 'a chip\'s named clock; a bridge of a clock of its own',
      steps: [['pick', 'a', 'stm32f103'], ['select', 'a-clock', 'hsi'], ['pick', 'b', 'cp2102'],
        ['expect', ['--end', 'stm32f103,clock=hsi', '--end', 'cp2102']]] },
    { name: 'a register value typed, then the best setting',
      steps: [['type', 'rates', '115200,230400'], ['select', 'a-setting', 'register'], ['type', 'a-register', '16:8'],
        ['expect', ['--end', 'avr,mode=U2X=1,register=16:8', '--end', 'avr,clock=18.432', '--rates', '115200,230400', '8']],
        ['select', 'a-setting', 'best'],
        ['expect', ['--end', 'avr,mode=U2X=1,setting=best', '--end', 'avr,clock=18.432', '--rates', '115200,230400', '8']]] },
    { name: 'a family of a chip\'s name at the link\'s frequency until its clock is named',
      steps: [['pick', 'a', 'esp32'], ['expect', ['--end', 'esp32', '--end', 'avr,clock=18.432', '8']],
        ['select', 'a-clock', 'apb'], ['expect', ['--end', 'esp32,clock=apb', '--end', 'avr,clock=18.432']],
        ['select', 'b-clock', ''], ['type', 'frequency', '16'],
        ['expect', ['--end', 'esp32,clock=apb', '--end', 'avr', '16']]] },
    { name: 'a mode, a tolerance in % and a receiver model',
      steps: [['pick', 'a', 'msp430-eusci'], ['select', 'a-mode', 'UCOS16=0'], ['select', 'a-receiver', 'middle-16'],
        ['type', 'a-tolerance', '0.5'], ['select', 'a-unit', '%'],
        ['expect', ['--end', 'msp430-eusci,mode=UCOS16=0,tolerance=0.5%,receiver=middle-16', '--end', 'avr,clock=18.432', '8']]] },
  ];
  for (const c of HIDDEN) {
    await check(`forms: hidden fields are not passed: ${c.name}`, async () => {
      const page = await openPage(context, url + (c.address || ''));
      await page.locator('input[name="view"][value="link"]').check();
      await settle(page);
      for (const [action, ...rest] of c.steps) {
        if (action === 'select') {
          await page.selectOption(`#${rest[0]}`, rest[1]);
        } else if (action === 'type') {
          await page.fill(`#${rest[0]}`, rest[1]);
        } else if (action === 'pick') {
          await page.fill(`#${rest[0]}-end`, rest[1]);
          await page.press(`#${rest[0]}-end`, 'Enter');
        } else {
          await settle(page);
          assert.deepEqual(await shownErrors(page), [], `no message for ${rest[0].join(' ')}`);
          await tablesMatch(page, json(['--frame', '8N1', ...rest[0]]));
        }
      }
      assert.deepEqual(page.problems, [], 'no script errors');
      await page.close();
    });
  }

  // A link shared from a browser with the decimal comma opens in one with
  // the point, and the reverse: the address holds points, each field shows
  // its reader's separator, and the result is the command line's in each.
  await check('forms: an address made under a decimal comma opens under a point, and back', async () => {
    const de = await openContext({ locale: 'de-DE' });
    const en = await openContext({ locale: 'en-US' });
    try {
      const made = await openPage(de.context, url);
      await made.locator('input[name="view"][value="link"]').check();
      await settle(made);
      assert.equal(await made.inputValue('#b-mhz'), '18,432');
      await made.fill('#a-tolerance', '0,5');
      await made.selectOption('#a-unit', '%');
      await made.fill('#rates', '9600');
      await made.fill('#frequency', '3,6864');
      await settle(made);
      const ends = (s) => ['--end', `avr${s}mode=U2X=1${s}tolerance=0${s === ';' ? ',' : '.'}5%`, '--end', `avr${s}clock=18${s === ';' ? ',' : '.'}432`];
      await tablesMatch(made, json([...ends(';'), '--rates', '9600', '3,6864'], ','));
      const address = made.url();
      assert.match(address, /frequency=3\.6864&/);
      assert.match(address, /b-mhz=18\.432&/);
      assert.match(address, /a-tolerance=0\.5&/);
      const opened = await openPage(en.context, address);
      assert.equal(await opened.inputValue('#frequency'), '3.6864');
      assert.equal(await opened.inputValue('#a-tolerance'), '0.5');
      assert.equal(await opened.inputValue('#b-mhz'), '18.432');
      await tablesMatch(opened, json([...ends(','), '--rates', '9600', '3.6864']));
      // And back: the address made under the point opens under the comma.
      await opened.fill('#frequency', '7.3728');
      await settle(opened);
      const back = await openPage(de.context, opened.url());
      assert.equal(await back.inputValue('#frequency'), '7,3728');
      await tablesMatch(back, json([...ends(';'), '--rates', '9600', '7,3728'], ','));
      // A crystal list under the decimal comma is separated by semicolons;
      // the address holds it with points and commas.
      await back.locator('input[name="view"][value="crystals"]').check();
      await back.fill('#crystals', '7,3728;16');
      await settle(back);
      await tablesMatch(back, json(['--crystals', '7,3728;16', '--pre', '16', '--bits', '12', '--rates', '9600'], ','));
      assert.match(back.url(), /crystals=7\.3728%2C16&/);
      const crystals = await openPage(en.context, back.url());
      assert.equal(await crystals.inputValue('#crystals'), '7.3728,16');
      await tablesMatch(crystals, json(['--crystals', '7.3728,16', '--pre', '16', '--bits', '12', '--rates', '9600']));
      for (const page of [made, opened, back, crystals]) assert.deepEqual(page.problems, [], 'no script errors');
    } finally {
      await de.close();
      await en.close();
    }
  });

  // Addresses of the page before the link's forms: a number or a list with
  // the decimal comma, an end's text, the range and the frame as one text.
  const OLDER = [
    ['#view=detail&frequency=3%2C6864&rates=250000', ['--detail', '--rates', '250000', '3.6864']],
    ['#view=crystals&crystals=7%2C3728%3B16&rates=9600', ['--crystals', '7.3728,16', '--rates', '9600']],
    ['#view=link&end-a=avr%3Bmode%3DU2X%3D1&end-b=stm32f103%3Bclock%3Dhsi%3Btolerance%3D0%2C5%25&frame=7E2&rates=9600',
      ['--end', 'avr,mode=U2X=1', '--end', 'stm32f103,clock=hsi,tolerance=0.5%', '--frame', '7E2', '--rates', '9600', '8']],
    ['#view=link&end-a=due&end-b=stm32%2Cmode%3Dover8%3D1%2Cclock%3D72%2Csetting%3Dll&rates=115200',
      ['--end', 'due', '--end', 'stm32,mode=OVER8=1,clock=72,setting=LL', '--frame', '8N1', '--rates', '115200']],
    ['#view=link&end-a=rate%3D115000&end-b=ftdi-r&rates=115200', ['--end', 'rate=115000', '--end', 'ftdi-r', '--frame', '8N1', '--rates', '115200']],
    ['#view=generator&generator=custom&mode=detail&range=1..4095&rates=115200&frequency=80',
      ['--generator', 'custom', '--detail', '--oversampling', '16', '--fraction-bits', '0', '--pre-divider', '1',
        '--range', '1..4095', '--rates', '115200', '80']],
  ];
  for (const [hash, args] of OLDER) {
    await check(`forms: an older address reads: ${decodeURIComponent(hash)}`, async () => {
      const page = await openPage(context, url + hash);
      assert.deepEqual(await shownErrors(page), []);
      await tablesMatch(page, json(args));
      await page.close();
    });
  }
  await check('forms: an address with a frame the form does not offer says so', async () => {
    const page = await openPage(context, `${url}#view=link&frame=9Z9`);
    assert.deepEqual(await shownErrors(page),
      ['form-error: The address holds a choice this page does not offer for frame: the default is shown instead.']);
    await tablesMatch(page, json(['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=18.432', '--frame', '8N1', '8']));
    await page.close();
  });

  // Each input that changes the result is an entry of the history, typing
  // on in one field one entry; Back and Forward show each, as does an
  // address pasted into the open page.
  await check('forms: Back, Forward and a pasted address show their state', async () => {
    const page = await openPage(context, url);
    const at = async (frequency, args) => {
      await settle(page);
      assert.equal(await page.inputValue('#frequency'), frequency);
      await tablesMatch(page, json(args));
    };
    const TABLE = ['--pre', '16', '--bits', '12'];
    await page.locator('input[name="view"][value="detail"]').check();
    await at('8', ['--detail', ...TABLE, '8']);
    await page.focus('#frequency');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('16');
    await at('16', ['--detail', ...TABLE, '16']);
    await page.focus('#rates');
    await page.keyboard.type('9600');
    await at('16', ['--detail', ...TABLE, '--rates', '9600', '16']);
    await page.goBack();
    await at('16', ['--detail', ...TABLE, '16']);
    assert.equal(await page.inputValue('#rates'), '');
    await page.goBack();
    await at('8', ['--detail', ...TABLE, '8']);
    await page.goBack();
    await at('8', [...TABLE, '8']);
    assert.equal(await page.$eval('input[name="view"]:checked', (e) => e.value), 'table');
    await page.goForward();
    await at('8', ['--detail', ...TABLE, '8']);
    await page.goForward();
    await page.goForward();
    await at('16', ['--detail', ...TABLE, '--rates', '9600', '16']);
    await page.evaluate(() => { location.hash = '#view=crystals&crystals=16&rates=9600'; });
    await settle(page);
    await page.waitForFunction(() => document.querySelector('input[name="view"]:checked').value === 'crystals');
    await settle(page);
    await tablesMatch(page, json(['--crystals', '16', ...TABLE, '--rates', '9600']));
    await page.goBack();
    await at('16', ['--detail', ...TABLE, '--rates', '9600', '16']);
    assert.deepEqual(page.problems, [], 'no script errors');
    await page.close();
  });

  // The new fields by the keyboard alone: a search typed into the picker,
  // Escape, the selects' arrows, a tolerance typed; the picker's states as
  // a screen reader reads them.
  await check('forms: an end\'s fields by the keyboard alone', async () => {
    const page = await openPage(context, url);
    await viewByKeyboard(page, 'link');
    await tabTo(page, 'a-end');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('arduino due');
    assert.equal(await page.getAttribute('#a-end', 'aria-expanded'), 'true');
    assert.deepEqual(await page.$$eval('#a-end-list .name', (n) => n.map((x) => x.textContent)), ['sam3x8e', 'due', 'due:usb']);
    assert.equal(await page.textContent('#a-end-count'), '3 ends match.');
    await page.keyboard.press('ArrowDown');
    assert.equal(await activeOption(page), 'sam3x8e');
    await arrowTo(page, 'due');
    assert.equal(await page.getAttribute('#a-end', 'aria-expanded'), 'false');
    assert.equal(await page.textContent('#a-end-count'), '');
    // Escape closes the list, then gives back the end picked.
    await page.keyboard.press('Control+A');
    await page.keyboard.type('u');
    assert.equal(await page.isVisible('#a-end-list'), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#a-end-list'), false);
    assert.equal(await page.inputValue('#a-end'), 'u');
    await page.keyboard.press('Escape');
    assert.equal(await page.inputValue('#a-end'), 'due');
    await tabTo(page, 'a-setting');
    await page.keyboard.press('ArrowDown');
    await tabTo(page, 'a-tolerance');
    await page.keyboard.type('0.5');
    await tabTo(page, 'a-unit');
    await page.keyboard.press('ArrowDown');
    await tabTo(page, 'a-receiver');
    await page.keyboard.press('ArrowDown');
    await tabTo(page, 'frame-parity');
    await page.keyboard.press('ArrowDown');
    await settle(page);
    assert.deepEqual(await shownErrors(page), []);
    await tablesMatch(page, json(['--end', 'due,setting=best,tolerance=0.5%,receiver=sam-uart', '--end', 'avr,clock=18.432',
      '--frame', '8E1']));
    assert.deepEqual(page.problems, [], 'no script errors');
    await page.close();
  });

  await check('forms: axe-core finds no violations in the link\'s forms', async () => {
    const page = await openPage(context, url);
    await page.addScriptTag({ content: axeSource });
    await page.locator('input[name="view"][value="link"]').check();
    await page.selectOption('#a-setting', 'register');
    await page.selectOption('#a-clock', 'mhz');
    await page.fill('#a-mhz', 'x');
    await settle(page);
    assert.equal((await shownErrors(page)).length, 1, 'a message shown');
    await page.focus('#b-end');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.getAttribute('#b-end', 'aria-expanded'), 'true');
    const result = await page.evaluate(() => window.axe.run(document.getElementById('form')));
    assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    await page.close();
  });
}
