// The page's speed in Debian's Chromium (a benchmark, not a test), as a user
// waits for it: from the start of navigation to the first result drawn (the
// default view, and a shared address of a large view), and from one input
// event (the rates changed) to the view's tables drawn again, for the
// largest views: the generator msp430-usci over the fourteen preset
// crystals, the crystal view with all four prescalers, nxp-lpuart's 29 modes
// in detail and as columns, the link between two ends, and that link over
// the crystals. An input's time is split into the work on the page's thread
// (the input handled, the tables drawn from the worker's answer, then the
// frame's style, layout and paint) and the wait (for the worker's answer and
// for the frame); the work is what must fit in one frame. The time to the
// first result is set beside that of a yardstick loaded in turn with it:
// emscripten's C++ hello world, built with the module's link options and
// started in a worker as the page starts its own (hello/, which the
// benchmark builds in build-web).
// Prints medians.
//
//   node web/bench.mjs ROOT [RUNS]    (after web/build.sh)
import { spawnSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { openContext, openPage, pageUrl } from './chromium.mjs';

const root = resolve(process.argv[2] || '.');
const runs = Number(process.argv[3] || 9);
const url = pageUrl(root);
const helloUrl = pathToFileURL(join(root, 'build-web', 'web', 'hello', 'index.html')).href;
{
  // Emscripten's optimiser reads JavaScript with Debian's acorn.
  const built = spawnSync('cmake', ['--build', join(root, 'build-web'), '--target', 'veltrano-hello-page'],
    { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, NODE_PATH: '/usr/share/nodejs' } });
  if (built.status !== 0) throw new Error('the yardstick page did not build');
}
// Each input changes the rates between the thirteen and these twelve, so
// that every one gives the view a result it has not shown just before.
const TWELVE_RATES = '300,600,1200,2400,4800,9600,19200,38400,57600,115200,250000,500000';
const VIEWS = [
  ['generator msp430-usci, crystals', '#view=generator&mode=crystals&generator=msp430-usci'],
  ['crystals, prescalers 64,16,8,4', '#view=crystals&pre=64%2C16%2C8%2C4'],
  ['generator nxp-lpuart, detail', '#view=generator&mode=detail&generator=nxp-lpuart'],
  ['generator nxp-lpuart, modes as columns', '#view=generator&mode=table&generator=nxp-lpuart'],
  ['link between two ends', '#view=link'],
  ['link over the crystals', '#view=link&linkmode=crystals'],
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const line = (what, values) =>
  console.log(`${what}: median ${ms(median(values))} over ${values.length} (${values.map(ms).join(', ')})`);

// A frame has been drawn once a task queued from its animation-frame
// callback runs (the rendering follows the callbacks in the same frame):
// done(the time its callbacks began).
function afterFrame(done) {
  requestAnimationFrame(() => {
    const frame = performance.now();
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done(frame);
    channel.port2.postMessage(null);
  });
}

// Navigation start to the first result drawn: the page marks 'veltrano-ready'
// once it has put its first result in; 'veltrano-drawn' follows the frame
// after it. ADDRESSES are loaded in turn, RUNS times each: their times.
async function readyTimes(...addresses) {
  const times = addresses.map(() => []);
  for (let n = 0; n < runs; n++) {
    for (const [k, address] of addresses.entries()) {
      const page = await session.context.newPage();
      await page.goto(address);
      times[k].push(await page.evaluate(async () => {
        while (performance.getEntriesByName('veltrano-drawn').length === 0) {
          await new Promise((wake) => setTimeout(wake, 5));
        }
        return performance.getEntriesByName('veltrano-drawn')[0].startTime;
      }));
      await page.close();
    }
  }
  return times;
}

const session = await openContext();
await session.context.addInitScript(`(() => {
  const mark = performance.mark.bind(performance);
  const afterFrame = ${afterFrame.toString()};
  performance.mark = (name, ...rest) => {
    const entry = mark(name, ...rest);
    if (name === 'veltrano-ready') afterFrame(() => mark('veltrano-drawn'));
    return entry;
  };
  window.afterFrame = afterFrame;
})()`);
try {
  const [page, hello, shared] = await readyTimes(url, helloUrl, url + VIEWS[1][1]);
  line('ready, default view', page);
  line('ready, the yardstick (hello world)', hello);
  console.log(`ready, default view / the yardstick: ${(median(page) / median(hello)).toFixed(2)}`);
  line(`ready, shared address of ${VIEWS[1][0]}`, shared);
  for (const [name, hash] of VIEWS) {
    const page = await openPage(session.context, url + hash);
    const cells = await page.locator('#tables td').count();
    const times = { work: [], wait: [], total: [] };
    for (let n = 0; n < runs; n++) {
      const time = await page.evaluate((rates) => new Promise((done) => {
        const field = document.getElementById('rates');
        field.value = field.value === '' ? rates : '';
        const start = performance.now();
        let handled = start;
        // The page draws the worker's answer, then says so (detail.work: the
        // time it took to draw); the frame after it shows the result.
        document.addEventListener('veltrano-shown', (event) => {
          window.afterFrame((frame) => {
            const end = performance.now();
            const work = handled - start + event.detail.work + (end - frame);
            done({ work, wait: end - start - work, total: end - start });
          });
        }, { once: true });
        field.dispatchEvent(new Event('input', { bubbles: true }));
        handled = performance.now();
      }), TWELVE_RATES);
      for (const key of Object.keys(times)) times[key].push(time[key]);
      await page.waitForTimeout(20);
    }
    line(`input to drawn, ${name} (${cells} cells)`, times.total);
    line('  of which work on the page\'s thread', times.work);
    line('  of which the wait for the worker and the frame', times.wait);
    await page.close();
  }
} finally {
  await session.close();
}
