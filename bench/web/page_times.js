// Page to main menu in headless Chromium: from the navigation's start to the first frame the game
// draws at its main menu, on a first visit (a fresh profile: nothing cached, no offline copy)
// and on a second one (the offline copy), each without and with the CPU throttled 4x through
// the DevTools protocol (a stand-in for a mid-range phone). Beside them, in the same browser,
// the plain cost of the biggest step: fetching and compiling the game's wasm alone.
//
//   node bench/web/page_times.js URL [runs]
//
// Prints one JSON object: milliseconds, the median of `runs` (default 3) each.
'use strict';
const { Browser } = require('../../tests/web/chromium');

const url = process.argv[2];
const runs = Number(process.argv[3] || 3);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function firstFrame(page, target) {
  await page.send('Page.navigate', { url: target });
  await page.waitFor('window.townDefuse && (townDefuse.timing.firstFrame || (townDefuse.state !== "loading" && townDefuse.state !== "running"))', 120000, 'the first frame');
  const t = await page.evaluate('({t: townDefuse.timing.firstFrame, s: townDefuse.state})');
  if (t.s !== 'running' || !t.t) throw new Error(`the page is ${t.s}`);
  const scene = await page.evaluate('townDefuse.console({cmd: "scene"}).scene');
  if (scene !== 'MainMenu') throw new Error(`the first frame is not the main menu (${scene})`);
  return t.t;
}

// One fresh browser: the first visit, then (the offline copy installed) the second.
async function visits(throttle) {
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
    if (throttle > 1) await page.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    const first = await firstFrame(page, url);
    await page.waitFor('navigator.serviceWorker.ready.then(() => true)', 60000, 'the offline copy');
    await page.send('Page.navigate', { url: 'about:blank' });
    const second = await firstFrame(page, url);
    return { first, second };
  } finally {
    await browser.close();
  }
}

async function compileOnly(throttle) {
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    if (throttle > 1) await page.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.send('Page.navigate', { url: new URL('manifest.webmanifest', url).href });
    await page.waitFor('document.readyState === "complete"', 30000);
    return await page.evaluate(`(async () => {
      const t0 = performance.now();
      await WebAssembly.compileStreaming(fetch('towndefuse.wasm', {cache: 'no-store'}));
      return performance.now() - t0;
    })()`, 120000);
  } finally {
    await browser.close();
  }
}

(async () => {
  const out = {};
  for (const throttle of [1, 4]) {
    const first = [], second = [], compile = [];
    for (let i = 0; i < runs; ++i) {
      const v = await visits(throttle);
      first.push(v.first);
      second.push(v.second);
      compile.push(await compileOnly(throttle));
    }
    out[`x${throttle}`] = { firstVisit: median(first), secondVisit: median(second), wasmCompile: median(compile) };
  }
  console.log(JSON.stringify(out));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
