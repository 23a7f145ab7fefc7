// How the page loads: the decimal separator's table against Intl, and the
// page served over HTTP (a small server of the test's own, on a port of the
// loopback the system picks) under the content security policy POLICY, with
// no violation and no script error, calculating as from the disk; then,
// served once, installable and working offline. web/test.mjs calls
// testLoad.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

// The policy the page is served with (see docs/page.md).
export const POLICY = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; manifest-src 'self'; img-src 'self'; connect-src 'self'";

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css',
  '.json': 'application/manifest+json', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml' };

// Serves the files of DIR, each response with POLICY, the file named LATE
// (if any) half a second late: {url, close()}.
export async function serve(dir, late = null) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    const file = join(dir, path === '' ? 'index.html' : path);
    let body;
    try {
      if (!file.startsWith(dir) || !statSync(file).isFile()) throw new Error('not a file');
      body = readFileSync(file);
      if (path === late) await new Promise((wake) => setTimeout(wake, 500));
    } catch {
      response.writeHead(404, { 'Content-Security-Policy': POLICY });
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Security-Policy': POLICY, 'Cache-Control': 'no-cache' });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) };
}

// The policy's violations on a page, as the page's own events see them.
const WATCH = () => {
  window.violations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
};

// Waits until TEST (a function of the page) is true. (Playwright's
// waitForFunction evaluates a string in the page, which the policy refuses.)
async function until(page, test) {
  const end = Date.now() + 30000;
  while (!(await page.evaluate(test))) {
    if (Date.now() > end) throw new Error(`still not ${test}`);
    await page.waitForTimeout(20);
  }
}

const ready = (page) => until(page, () => document.body.dataset.ready === 'true');
const settled = (page) => until(page, () => document.body.dataset.pending === undefined);

// A new tab at URL once the calculator has drawn its result, its script
// errors kept in page.problems.
async function openServed(context, url) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(message.text());
  });
  await page.goto(url);
  await ready(page);
  return page;
}

// TEST: {context, root, native, tablesMatch, check, fill}, web/test.mjs's
// browser context and helpers (fill: the form filled as a user fills it).
export async function testLoad({ context, root, native, tablesMatch, check, fill }) {
  const dir = join(root, 'build-web', 'web');
  await check('load: the decimal separators looked up without Intl are what Intl gives', async () => {
    const page = await context.newPage();
    await page.goto(new URL(`file://${join(dir, 'index.html')}`).href);
    const differ = await page.evaluate(() => [...Veltrano.SEPARATORS].filter(([tag, sep]) => {
      const part = new Intl.NumberFormat(tag).formatToParts(1.5).find((p) => p.type === 'decimal');
      return !part || part.value !== sep;
    }));
    assert.deepEqual(differ, []);
    await page.close();
  });

  // A table and a link, computed in a worker loaded by its address.
  const calculate = async (page) => {
    for (const [form, args] of [
      [{ view: 'table', pre: ['16', '8'], rates: '9600,115200', frequency: '8' }, ['--pre', '16,8', '--rates', '9600,115200', '8']],
      [{ view: 'link', a: { end: 'avr', mode: 'U2X=1' }, b: { end: 'avr', clock: 'mhz', mhz: '18.432' }, rates: '9600', frequency: '8' },
        ['--end', 'avr,mode=U2X=1', '--end', 'avr,clock=18.432', '--rates', '9600', '8']],
    ]) {
      await fill(page, form, settled);
      await tablesMatch(page, native(['--json', '--decimal-separator', '.', ...args]).out);
    }
    assert.deepEqual(await page.evaluate(() => window.violations), [], 'policy violations');
    assert.deepEqual(page.problems, [], 'script errors');
  };

  const server = await serve(dir);
  await context.addInitScript(WATCH);
  try {
    await check(`load over HTTP under "${POLICY}": a table and a link, no violation`, async () => {
      const page = await openServed(context, server.url);
      await calculate(page);
      await page.close();
    });

    await check('load over HTTP once: installable; then offline: the page from its service worker calculates', async () => {
      const page = await openServed(context, server.url);
      assert.ok(await page.evaluate(() => Promise.race([navigator.serviceWorker.ready.then(() => true),
        new Promise((wake) => setTimeout(() => wake(false), 10000))])), 'a service worker active within 10 s');
      // What Chromium finds missing for installing the page, and its manifest's errors.
      const devtools = await context.newCDPSession(page);
      assert.deepEqual((await devtools.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      const manifest = await devtools.send('Page.getAppManifest');
      assert.deepEqual([manifest.url, manifest.errors], [`${server.url}manifest.webmanifest`, []]);
      await devtools.detach();
      await context.setOffline(true);
      try {
        await page.reload();
        await ready(page);
        await calculate(page);
      } finally {
        await context.setOffline(false);
      }
      await page.close();
    });
  } finally {
    await server.close();
  }

  // core.js starts the first worker before the page's other scripts are
  // read; a worker ready before page.js runs must still be taken.
  const slow = await serve(dir, 'page.js');
  try {
    await check('load with page.js late: the worker started by core.js, ready before it, is taken', async () => {
      const page = await openServed(context, slow.url);
      await calculate(page);
      await page.close();
    });
  } finally {
    await slow.close();
  }
}
