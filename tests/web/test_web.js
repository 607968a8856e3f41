// The browser game in headless Chromium, played with touch events through the DevTools
// protocol and checked through the page's console bridge (townDefuse.console), as a player on a
// phone meets it: the first start at the main menu, a key showing the menu's focus, Play, the
// briefing, the touch as the active input and the page's turn rates, a mission (the stick
// walks, a drag turns, fire shoots), pause (the button, and the page going out of sight),
// settings changed and still there after a reload, the platform kits (a new tab for links, the
// share sheet or a download), a tab closed while saving, the installability check, a start
// without the network, an update of the offline copy, the pointer lock of a desktop browser,
// and a browser without WebGL2
// (which must fail the checks a working page passes).
//
//   node tests/web/test_web.js [build-web/dist] [folder for screenshots]
//
// Run by scripts/test-web (which builds the game first). Exits 1 on the first failed check.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const { Browser } = require('./chromium');

const ROOT = path.resolve(__dirname, '..', '..');
const DIST = path.resolve(process.argv[2] || path.join(ROOT, 'build-web', 'dist'));
const SHOTS = path.resolve(process.argv[3] || path.join(ROOT, 'build-web', 'test-web'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(ok, what) {
  if (!ok) throw new Error(`check failed: ${what}`);
}

// scripts/serve-web serving `dir` on `port` (default: a free one); resolves with its address
// once it listens.
function serve(dir = DIST, port = 0) {
  return new Promise((resolve, reject) => {
    const proc = spawn('python3', [path.join(ROOT, 'scripts', 'serve-web'), '--port', String(port), '--dir', dir],
      { env: { ...process.env, TD_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    let exited = false;
    proc.once('exit', (code) => {
      exited = true;
      reject(new Error(`scripts/serve-web ended (${code}): ${out}`));
    });
    const stop = () => (exited ? Promise.resolve() : new Promise((r) => { proc.once('exit', r); proc.kill('SIGTERM'); }));
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/localhost:\d+\/)/.exec(out);
      if (m) resolve({ url: m[1], stop });
    });
  });
}

// The game in one page: the console bridge, and touches at the game's elements.
class Game {
  constructor(page) { this.page = page; }

  ask(command) {
    return this.page.evaluate(`townDefuse.console(${JSON.stringify(JSON.stringify(command))})`);
  }
  async ok(command) {
    const a = await this.ask(command);
    if (!a || !a.ok) throw new Error(`${JSON.stringify(command)} -> ${JSON.stringify(a)}`);
    return a;
  }
  async get(p, component, field) { return (await this.ok({ cmd: 'get', path: p, component, field })).value; }
  async active(p) {
    const a = await this.ask({ cmd: 'get', path: p, component: 'GameObject', field: 'activeInHierarchy' });
    return !!(a && a.ok && a.value === true);
  }
  async scene() { return this.ok({ cmd: 'scene' }); }
  async waitUntil(test, ms, what) {
    const end = Date.now() + ms;
    for (;;) {
      if (await test().catch(() => false)) return;
      if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
      await sleep(50);
    }
  }
  async waitForScene(name, ms = 30000) { await this.waitUntil(async () => (await this.scene()).scene === name, ms, `scene ${name}`); }

  // The page loaded (or reloaded) to its first frame drawn.
  async load(url, reload) {
    // The old document answers until the new one replaces it: a mark tells them apart.
    await this.page.evaluate('window.tdOldDocument = true').catch(() => {});
    if (reload) await this.page.send('Page.reload', { ignoreCache: false });
    else await this.page.send('Page.navigate', { url });
    await this.page.waitFor('!window.tdOldDocument && window.townDefuse && (townDefuse.timing.firstFrame || ' +
      '(townDefuse.state !== "loading" && townDefuse.state !== "running" && "state " + townDefuse.state))', 90000, 'the first frame');
    const state = await this.page.evaluate('townDefuse.state');
    if (state !== 'running') throw new Error(`the page is '${state}', not running: ${await this.page.evaluate('document.getElementById("message").textContent')}`);
  }

  // A point of the game's screen (pixels of the canvas from its bottom left) in the page's CSS
  // pixels, where touches land.
  async toPage(x, y) {
    const g = await this.page.evaluate('({w: canvas.width, h: canvas.height, cw: canvas.clientWidth, ch: canvas.clientHeight})');
    return { x: (x * g.cw) / g.w, y: ((g.h - y) * g.ch) / g.h, scale: g.cw / g.w };
  }
  // The centre of the element at `p`, once its canvas is laid out for the canvas's current size
  // (a resize, such as leaving full screen, lays it out again at the next frame).
  async laidOut(p) {
    const root = p.split('/')[0];
    await this.waitUntil(async () => {
      const r = await this.get(root, 'RectTransform', 'screenRect');
      const size = await this.page.evaluate('[canvas.width, canvas.height]');
      return r[2] === size[0] && r[3] === size[1];
    }, 5000, `${root} laid out for the canvas`);
    return this.get(p, 'RectTransform', 'screenRect');
  }
  async centre(p) {
    const r = await this.laidOut(p);
    return this.toPage(r[0] + r[2] / 2, r[1] + r[3] / 2);
  }
  touch(type, points) {
    return this.page.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((pt) => ({ x: pt.x, y: pt.y, id: pt.id || 1 })) });
  }
  // Waits until the game has played `n` more frames (however slowly the machine draws), or the
  // page went out of sight (a tab opened over it), where no frames come.
  async frames(n) {
    const start = (await this.scene()).frame;
    await this.waitUntil(async () => (await this.scene()).frame >= start + n ||
      (await this.page.evaluate('document.hidden')), 20000, `${n} frames`);
  }
  // A finger on the element at `p`, lifted a couple of frames later.
  async tap(p) {
    check(await this.active(p), `${p} is on screen to be tapped`);
    const c = await this.centre(p);
    await this.touch('touchStart', [c]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }
  // A finger put down at `from` and moved to `to` in `steps`, then lifted.
  async drag(from, to, steps = 6, holdMs = 0) {
    await this.touch('touchStart', [from]);
    await this.frames(1);
    for (let i = 1; i <= steps; ++i) {
      await this.touch('touchMove', [{ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps }]);
      await this.frames(1);
    }
    await sleep(holdMs);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }
  // A picture of the page at `width` x `height` CSS pixels and that device pixel ratio. The
  // canvas draws at the ratio capped at 2 (the "MaxPixelRatio" default), and the UI lays out on
  // the canvas's pixels.
  async screenshot(file, width, height, scale) {
    await this.page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: scale > 1 });
    await sleep(1500);
    const pixels = await this.page.evaluate('[canvas.width, canvas.height]');
    const wanted = [Math.floor(width * Math.min(scale, 2)), Math.floor(height * Math.min(scale, 2))];
    check(pixels[0] === wanted[0] && pixels[1] === wanted[1], `the canvas draws ${wanted} pixels at a ratio of ${scale} (${pixels})`);
    const ui = await this.get('Canvas', 'RectTransform', 'screenRect').catch(() => this.get('GameUI', 'RectTransform', 'screenRect'));
    check(ui[2] === pixels[0] && ui[3] === pixels[1], `the UI lays out on the canvas's pixels (${ui} on ${pixels})`);
    const shot = await this.page.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(SHOTS, file), Buffer.from(shot.data, 'base64'));
    await this.page.send('Emulation.clearDeviceMetricsOverride');
    await sleep(500);
  }
}

// What a working page shows: WebGL2 drawing frame after frame (a frame that would show the same
// picture again is counted as skipped rather than drawn).
async function checkDrawing(game) {
  const r = await game.ok({ cmd: 'renderer' });
  check(/WebGL 2\.0/.test(r.api), `the game draws with WebGL 2 (${r.api})`);
  await sleep(500);
  const later = await game.ok({ cmd: 'renderer' });
  const seen = (a) => a.frames + (a.skipped || 0);
  check(later.frames > 0 && seen(later) > seen(r), `frames keep coming (${seen(r)} then ${seen(later)}, ${later.frames} drawn)`);
  const gpu = await game.page.evaluate(`(() => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : (gl ? gl.getParameter(gl.RENDERER) : '');
  })()`);
  check(typeof gpu === 'string' && gpu.length > 0, `the GL renderer has a name (${gpu})`);
  return { api: r.api, gpu, frames: later.frames };
}

async function activeWeapon(game) {
  for (const p of (await game.ok({ cmd: 'find', component: 'WeaponBehavior' })).paths)
    if (await game.active(p)) return p;
  throw new Error('no weapon in hand');
}

const steps = [];
function step(name, fn) { steps.push({ name, fn }); }
const cleanups = [];

async function main() {
  fs.mkdirSync(SHOTS, { recursive: true });
  let server = await serve();
  const browser = await Browser.launch();
  let page = await browser.newPage();
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  let game = new Game(page);
  const facts = {};

  step('first start: the main menu, drawn with WebGL2, no consent question and no advert', async () => {
    await game.load(server.url);
    await game.waitForScene('MainMenu');
    Object.assign(facts, await checkDrawing(game));
    check(!(await game.active('Canvas/GdprPopUp')), 'no consent panel: the browser build shows no adverts');
    check((await game.ok({ cmd: 'find', name: 'Advert Banner' })).paths.length === 0, 'no simulated advert banner');
    const prefs = (await game.ok({ cmd: 'prefs' })).prefs;
    check(prefs.LaunchCounter && prefs.LaunchCounter.value === 1, `a first launch (${JSON.stringify(prefs.LaunchCounter)})`);
    // Browsers differ in whether audio may start before a touch: the page waits for one anyway.
    const audio = await page.evaluate('townDefuse.suspendAudio()');
    check(audio.length >= 1 && audio.every((s) => s === 'suspended'), `the game's Web Audio, suspended (${audio})`);
    await game.screenshot('menu-1280x720.png', 1280, 720, 1);
    await game.screenshot('menu-2400x1080.png', 800, 360, 3);
  });

  step('a key shows the menu\'s focus on Play', async () => {
    const key = (type) => page.send('Input.dispatchKeyEvent', { type, key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 });
    await key('keyDown');
    await sleep(100);
    await key('keyUp');
    await game.waitUntil(async () => (await game.ok({ cmd: 'ui_focus' })).visible, 5000, 'the focus ring');
    const focus = await game.ok({ cmd: 'ui_focus' });
    check(focus.focused === 'Canvas/PlayBtn', `the focus on Play (${focus.focused})`);
    const input = await game.ok({ cmd: 'input' });
    check(input.active === 'mouseKeyboard' && input.device === 'keyboard', `the keyboard in use (${JSON.stringify(input)})`);
  });

  step('Play (the touch unlocks Web Audio and goes full screen), the loading screen and the briefing, answered by touch', async () => {
    await game.tap('Canvas/PlayBtn');
    await page.waitFor('townDefuse.audio().every((s) => s === "running")', 5000, 'Web Audio unlocked by the first touch');
    await page.waitFor('!!document.fullscreenElement', 5000, 'full screen at the first touch');
    await game.waitForScene('Town Scene');
    await game.waitUntil(() => game.active('Popup/Panel/PositiveBtn'), 30000, 'the briefing');
    check((await game.scene()).timeScale === 0, 'the briefing stops the clock');
    await game.tap('Popup/Panel/PositiveBtn');
    await game.waitUntil(async () => (await game.scene()).timeScale === 1, 5000, 'the mission running');
    const log = (await game.ok({ cmd: 'log' })).lines.map((l) => l.text).join('\n');
    check(!/navigation: .*bak(e|ing)/.test(log), 'the town\'s navigation came from the shipped cache, not a bake');
  });

  step('a touch is the active input and hides the focus; the page\'s turn rates reach the game once it wants them', async () => {
    const input = await game.ok({ cmd: 'input' });
    check(input.active === 'touch', `the touch in use (${JSON.stringify(input)})`);
    check(!(await game.ok({ cmd: 'ui_focus' })).visible, 'no focus ring for a finger');
    await game.ok({ cmd: 'gyro', wanted: true });
    await page.waitFor('Module.tdMotionWanted === true', 5000, 'the page told that the game wants turn rates');
    if (await page.evaluate('typeof DeviceMotionEvent.requestPermission === "function"')) {
      // A browser that asks the player: the question goes out inside the next touch.
      const size = await page.evaluate('[canvas.width, canvas.height]');
      const spot = await game.toPage(size[0] * 0.6, size[1] * 0.6);
      await game.touch('touchStart', [spot]);
      await game.touch('touchEnd', []);
      await page.waitFor('Module.tdMotion.asked === true', 5000, 'the permission asked inside the touch');
    }
    const turn = 'window.dispatchEvent(new DeviceMotionEvent("devicemotion", ' +
      '{interval: 16, rotationRate: {alpha: 30, beta: 10, gamma: 20}}))';
    let gyro = null;
    const turned = () => gyro && gyro.present && [10, 20, 30].every((r, i) => Math.abs(gyro.rate[i] - r) < 1e-3);
    for (const end = Date.now() + 5000; !turned() && Date.now() < end; await sleep(50)) {
      await page.evaluate(turn);
      gyro = (await game.ok({ cmd: 'input' })).gyro;
    }
    check(turned(), `the turn rates in the screen's axes (${JSON.stringify(gyro)}; the page's ` +
      `${JSON.stringify(await page.evaluate('JSON.stringify(Module.tdMotion) + " " + (screen.orientation && screen.orientation.angle)'))})`);
    await game.ok({ cmd: 'gyro', wanted: false });
    await game.waitUntil(async () => (await game.ok({ cmd: 'input' })).gyro.rate.every((r) => r === 0), 5000, 'no turn once not wanted');
  });

  step('the stick walks the player', async () => {
    const before = await game.get('*/FPS Player', 'Transform', 'position');
    const r = await game.laidOut('GameUI/Joystick');
    const from = await game.toPage(r[0] + r[2] / 2, r[1] + r[3] / 2);
    const to = await game.toPage(r[0] + r[2] / 2, r[1] + r[3] * 0.95);
    await game.drag(from, to, 4, 1500);
    const after = await game.get('*/FPS Player', 'Transform', 'position');
    const moved = Math.hypot(after[0] - before[0], after[2] - before[2]);
    check(moved > 1, `the player walked (${moved.toFixed(2)} m)`);
  });

  step('a drag on the free screen turns the view', async () => {
    const look = '*/Camera Parent';
    const yaw = await game.get(look, 'SmoothMouseLook', 'rotationX');
    const size = await game.page.evaluate('[canvas.width, canvas.height]');
    const from = await game.toPage(size[0] * 0.55, size[1] * 0.7);
    await game.drag(from, { x: from.x + 120, y: from.y }, 6);
    const turned = (await game.get(look, 'SmoothMouseLook', 'rotationX')) - yaw;
    check(Math.abs(turned) > 2, `the view turned (${turned.toFixed(2)} degrees)`);
    check(!(await game.page.evaluate('document.pointerLockElement')), 'a finger never takes the pointer');
  });

  step('fire shoots', async () => {
    const weapon = await activeWeapon(game);
    const before = await game.get(weapon, 'WeaponBehavior', 'bulletsLeft');
    const hud = await game.get('GameUI/Ammo/Value', 'Text', 'text');
    const c = await game.centre('GameUI/Controls/FireBtn');
    await game.touch('touchStart', [c]);
    await sleep(700);
    await game.touch('touchEnd', []);
    await sleep(200);
    const after = await game.get(weapon, 'WeaponBehavior', 'bulletsLeft');
    check(after < before, `ammunition went down (${before} to ${after})`);
    await game.waitUntil(async () => (await game.get('GameUI/Ammo/Value', 'Text', 'text')) !== hud, 2000, 'the HUD\'s ammunition');
    await game.screenshot('mission-1280x720.png', 1280, 720, 1);
    await game.screenshot('mission-2400x1080.png', 800, 360, 3);
  });

  step('pause: the button, and the page going out of sight', async () => {
    await game.tap('GameUI/PauseBtn');
    await game.waitUntil(() => game.active('PauseScreen/Panel/ResumeBtn'), 5000, 'the pause screen');
    check((await game.scene()).timeScale === 0, 'paused');
    await game.tap('PauseScreen/Panel/ResumeBtn');
    await game.waitUntil(async () => (await game.scene()).timeScale === 1, 5000, 'resumed');
    const other = await browser.newPage();
    await browser.send('Target.activateTarget', { targetId: other.targetId });
    await page.waitFor('document.visibilityState === "hidden"', 5000, 'the page hidden');
    check((await game.scene()).timeScale === 0, 'out of sight, the mission paused at once');
    await browser.send('Target.activateTarget', { targetId: page.targetId });
    await browser.send('Target.closeTarget', { targetId: other.targetId });
    await page.waitFor('document.visibilityState === "visible"', 5000, 'the page visible again');
    await game.waitUntil(() => game.active('PauseScreen/Panel/HomeBtn'), 5000, 'the pause screen after coming back');
    await game.tap('PauseScreen/Panel/HomeBtn');
    await game.waitForScene('MainMenu');
  });

  step('settings changed by touch are still there after a reload', async () => {
    await game.waitUntil(() => game.active('Canvas/SettingsBtn'), 10000, 'the menu');
    await game.tap('Canvas/SettingsBtn');
    await game.waitUntil(() => game.active('Settings/Panel/Audio/MusicOnBtn'), 5000, 'the settings panel');
    await game.tap('Settings/Panel/Audio/MusicOnBtn');
    await game.tap('Settings/Panel/ControlsTab');
    const slider = 'Settings/Panel/Controls/AimSensiSlider';
    await game.waitUntil(() => game.active(slider), 5000, 'the controls page');
    const was = await game.get(slider, 'Slider', 'value');
    const r = await game.laidOut(`${slider}/Handle`);
    const from = await game.toPage(r[0] + r[2] / 2, r[1] + r[3] / 2);
    await game.drag(from, { x: from.x + 90, y: from.y }, 5);
    const set = await game.get(slider, 'Slider', 'value');
    check(set > was, `the aim slider moved (${was} to ${set})`);
    await game.tap('Settings/Panel/DoneBtn');
    check(await page.evaluate('townDefuse.whenStored()'), 'the settings are stored in IndexedDB');
    const prefs = (await game.ok({ cmd: 'prefs' })).prefs;
    check(prefs.MusicState && prefs.MusicState.value === 0, 'music off stored');

    await game.load(null, true);
    const again = (await game.ok({ cmd: 'prefs' })).prefs;
    check(again.MusicState && again.MusicState.value === 0, 'music still off after the reload');
    check(again.AimSensitivity && Math.abs(again.AimSensitivity.value - prefs.AimSensitivity.value) < 1e-6,
      `the aim kept (${JSON.stringify(again.AimSensitivity)})`);
    check(again.LaunchCounter.value === 2, 'the reload counted as the second launch');
    await game.tap('Canvas/SettingsBtn');
    await game.waitUntil(() => game.active('Settings/Panel/Audio/MusicOffBtn'), 5000, 'the settings panel');
    await game.tap('Settings/Panel/ControlsTab');
    check(Math.abs((await game.get(slider, 'Slider', 'value')) - set) < 1e-4, 'the panel shows the kept aim');
    await game.tap('Settings/Panel/DoneBtn');
  });

  step('more games opens a new tab; share goes to the share sheet, else the picture downloads', async () => {
    const link = /^https:\/\/apps\.example\.com\//;
    await game.tap('Canvas/MoreGamesBtn');
    let tab = null;
    for (let i = 0; i < 100 && !tab; ++i, await sleep(50))
      tab = (await browser.send('Target.getTargets')).targetInfos.find((t) => t.type === 'page' && link.test(t.url));
    check(tab, 'a tab for the more-games link');
    await browser.send('Target.closeTarget', { targetId: tab.targetId });
    await browser.send('Target.activateTarget', { targetId: page.targetId });
    await page.waitFor('document.visibilityState === "visible"', 5000, 'the game in front again');
    check((await page.evaluate('location.href')) === server.url && (await page.evaluate('townDefuse.state')) === 'running',
      'the game stays in its own page');

    const downloads = fs.mkdtempSync(path.join(require('os').tmpdir(), 'td-downloads-'));
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    await page.evaluate('window.tdShared = []; Module.onShare = (s) => tdShared.push(s); true');
    await game.tap('Canvas/ShareBtn');
    await page.waitFor('tdShared.length === 1', 5000, 'the menu\'s share');
    const text = await page.evaluate('tdShared[0]');
    check(/playing this game/.test(text.text) && !text.picture, `the menu shares its text (${JSON.stringify(text)})`);

    const share = (await game.ok({ cmd: 'find', component: 'ShareManager' })).paths[0];
    const progress = [];
    browser.events.on('Browser.downloadProgress', (p) => progress.push(p.state));
    await game.ok({ cmd: 'call', path: share, component: 'ShareManager', method: 'TakeAndShareScreenshot', args: ['Look at this', false, '', 'Share'] });
    await page.waitFor('tdShared.length === 2', 20000, 'the picture\'s share');
    check((await page.evaluate('tdShared[1].picture')) === true, 'the screenshot goes with it');
    const hasSheet = await page.evaluate('!!navigator.share');
    if (!hasSheet) {
      for (let i = 0; i < 200 && !progress.includes('completed') && !progress.includes('canceled'); ++i) await sleep(50);
      check(progress.includes('completed'), `the picture downloaded (${progress.join(', ')})`);
      const files = fs.readdirSync(downloads);
      check(files.length === 1, `one download (${files})`);
      const png = fs.readFileSync(path.join(downloads, files[0]));
      check(png.slice(1, 4).toString() === 'PNG' && png.length > 1000, `the download is the screenshot, a PNG (${files[0]}, ${png.length} bytes)`);
    }
    fs.rmSync(downloads, { recursive: true, force: true });
  });

  step('a tab closed while saving keeps the old preferences or the new ones, whole', async () => {
    const before = (await game.ok({ cmd: 'prefs' })).prefs;
    await game.ok({ cmd: 'prefs_set', key: 'Cash', value: 4321, type: 'int' });
    await sleep(40);  // the frame's save has started its copy to IndexedDB
    await browser.send('Target.closeTarget', { targetId: page.targetId });
    page = await browser.newPage();
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    game = new Game(page);
    await game.load(server.url);
    const after = (await game.ok({ cmd: 'prefs' })).prefs;
    const cash = after.Cash ? after.Cash.value : undefined;
    const old = before.Cash ? before.Cash.value : undefined;
    check(cash === 4321 || cash === old, `Cash is the old value or the new one (${old} or 4321: ${cash})`);
    check(after.MusicState && after.MusicState.value === 0, 'the rest of the store is whole');
    const log = (await game.ok({ cmd: 'log' })).lines.map((l) => l.text).join('\n');
    check(!/damaged/.test(log), 'no preference file was damaged');
  });

  step('installable: no installability errors', async () => {
    await page.waitFor('navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)', 30000, 'the service worker');
    const r = await page.send('Page.getInstallabilityErrors');
    check(r.installabilityErrors.length === 0, `installability errors: ${JSON.stringify(r.installabilityErrors)}`);
  });

  step('without the network, a reload starts the game from the offline copy', async () => {
    await server.stop();
    const reachable = await page.evaluate(`fetch('/not-cached-${Date.now()}').then(() => true, () => false)`);
    check(!reachable, 'the server is gone');
    await game.load(null, true);
    await game.waitForScene('MainMenu');
    await checkDrawing(game);
  });

  step('an update installs while the old game runs and is what the next start plays', async () => {
    const version = () => page.evaluate('document.querySelector("script[data-version]").dataset.version');
    const old = await version();
    const next = `${old}-update`;
    const copy = fs.mkdtempSync(path.join(require('os').tmpdir(), 'td-dist-'));
    fs.cpSync(DIST, copy, { recursive: true });
    for (const f of ['index.html', 'sw.js']) {
      const file = path.join(copy, f);
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').split(old).join(next));
    }
    cleanups.push(() => fs.rmSync(copy, { recursive: true, force: true, maxRetries: 5 }));
    server = await serve(copy, new URL(server.url).port);
    await game.load(null, true);  // the browser finds the new worker as this start begins
    check((await version()) === old, 'the start that found the update plays the version it began with');
    await page.waitFor(`caches.has('towndefuse-${next}').then(async (has) => {
      const r = await navigator.serviceWorker.getRegistration();
      return has && r && r.active && !r.installing && !r.waiting;
    })`, 30000, 'the update in charge');
    await checkDrawing(game);
    await game.load(null, true);
    check((await version()) === next, 'the next start plays the update');
    const names = (await page.evaluate('caches.keys()')).filter((n) => n.startsWith('towndefuse-'));
    check(names.includes(`towndefuse-${next}`) && names.every((n) => n === `towndefuse-${next}` || n === `towndefuse-${old}`),
      `the update's files, and the build before it for a game still playing it (${names})`);
    await checkDrawing(game);
  });

  step('a desktop browser: a click on the view takes the pointer, the mouse looks, the browser may take it back', async () => {
    const p = await browser.newPage();
    const g = new Game(p);
    await g.load(server.url + '?scene=Training');
    await g.waitForScene('Training');
    const mouse = (type, x, y, button) => p.send('Input.dispatchMouseEvent', { type, x, y, button: button || 'none', clickCount: 1 });
    await mouse('mouseMoved', 700, 300);
    await mouse('mousePressed', 700, 300, 'left');
    await sleep(100);
    await mouse('mouseReleased', 700, 300, 'left');
    await p.waitFor('document.pointerLockElement && document.pointerLockElement.id === "canvas"', 5000, 'the pointer lock');
    const yaw = () => g.get('*/Camera Parent', 'SmoothMouseLook', 'rotationX');
    const turn = async () => {
      const before = await yaw();
      for (let i = 1; i <= 5; ++i, await sleep(60)) await mouse('mouseMoved', 700 + 10 * i, 300);
      await sleep(300);
      return (await yaw()) - before;
    };
    check(Math.abs(await turn()) > 1, 'the captured mouse turns the view');
    await p.evaluate('document.exitPointerLock()');
    await p.waitFor('!document.pointerLockElement', 5000, 'the lock let go');
    await sleep(300);
    check(Math.abs(await turn()) < 1e-3, 'once the browser took the pointer back, the mouse no longer looks');
    await browser.send('Target.closeTarget', { targetId: p.targetId });
  });

  step('a browser without WebGL2 says so, and the checks above fail on it', async () => {
    const plain = await Browser.launch(['--disable-webgl2']);
    try {
      const p = await plain.newPage();
      const g = new Game(p);
      const again = await serve();
      try {
        let failed = null;
        await g.load(again.url).catch((e) => { failed = e; });
        check(failed && /no-webgl2/.test(failed.message), `the load fails for want of WebGL2 (${failed && failed.message})`);
        check(/needs WebGL/.test(await p.evaluate('document.getElementById("message").textContent')), 'the page says it needs WebGL 2');
        let drew = true;
        await checkDrawing(g).catch(() => { drew = false; });
        check(!drew, 'the drawing check fails on it');
      } finally {
        await again.stop();
      }
    } finally {
      await plain.close();
    }
  });

  let failures = 0;
  for (const s of steps) {
    const t0 = Date.now();
    try {
      await s.fn();
      console.log(`ok   ${s.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failures++;
      console.log(`FAIL ${s.name}: ${e.message}`);
      try {
        const shot = await page.send('Page.captureScreenshot', { format: 'png' });
        fs.writeFileSync(path.join(SHOTS, 'failed.png'), Buffer.from(shot.data, 'base64'));
        console.log(`  the page as it failed: ${path.join(SHOTS, 'failed.png')}; ${JSON.stringify(await game.scene())}`);
        const dialogs = (await game.ask({ cmd: 'find', component: 'PopupHandler' })).paths;
        const log = (await game.ask({ cmd: 'log' })).lines.slice(-12).map((l) => l.text);
        console.log(`  dialogs: ${JSON.stringify(dialogs)}\n  the game's log:\n    ${log.join('\n    ')}`);
      } catch (err) { /* the page is gone */ }
      const lines = (page.messages || []).slice(-25);
      if (lines.length) console.log('  page console:\n    ' + lines.join('\n    '));
      break;
    }
  }
  await browser.close();
  await server.stop().catch(() => {});
  cleanups.forEach((fn) => fn());
  console.log(`WebGL: ${facts.api} on ${facts.gpu}; screenshots in ${path.relative(process.cwd(), SHOTS) || '.'}`);
  console.log(failures ? 'test-web: FAILED' : `test-web: all ${steps.length} checks passed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
