// Headless Chromium driven through the DevTools protocol, for scripts/test-web and the browser
// benchmarks: a fresh profile each launch, software WebGL2 (SwiftShader through ANGLE, so no GPU
// is needed), and a small protocol client (commands with promises, events by name, one session
// per page). Node with the `ws` package (Debian's node-ws, found through NODE_PATH).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const CHROMIUM = process.env.TD_CHROMIUM || '/usr/bin/chromium';

// Flags: software GL; nothing that talks to the network on its own (updates, sync, safe
// browsing); no first-run pages. --no-sandbox only as root, where Chromium refuses otherwise.
function flags(profile, extra) {
  const f = [
    '--headless', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
    '--disable-default-apps', '--disable-extensions', '--no-first-run', '--no-default-browser-check',
    '--disable-features=Translate,MediaRouter,OptimizationHints', '--metrics-recording-only',
    '--autoplay-policy=user-gesture-required', '--mute-audio', '--window-size=1280,720',
    // Nothing leaves the machine: every host name but localhost fails to resolve (the game's
    // store and more-games links open tabs that go nowhere).
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost',
  ];
  if (process.getuid && process.getuid() === 0) f.push('--no-sandbox');
  return f.concat(extra || []);
}

class Session {
  constructor(browser, id) {
    this.browser = browser;
    this.id = id;
    this.handlers = new Map();
  }
  send(method, params) { return this.browser.send(method, params, this.id); }
  on(event, fn) {
    if (!this.handlers.has(event)) this.handlers.set(event, []);
    this.handlers.get(event).push(fn);
  }
  once(event, timeoutMs) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${event} within ${timeoutMs} ms`)), timeoutMs);
      const fn = (p) => {
        clearTimeout(timer);
        const list = this.handlers.get(event);
        list.splice(list.indexOf(fn), 1);
        resolve(p);
      };
      this.on(event, fn);
    });
  }
  // Runs an expression in the page and returns its value (awaiting a promise).
  async evaluate(expression, timeoutMs = 30000) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, timeout: timeoutMs });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`page: ${(d.exception && d.exception.description) || d.text}`);
    }
    return r.result.value;
  }
  // Polls `expression` until it is truthy; returns its value.
  async waitFor(expression, timeoutMs, what) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.evaluate(expression).catch(() => undefined);
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what || expression}`);
      await new Promise((r) => setTimeout(r, 25));
    }
  }
}

// Browsers still open when node exits (a failed run) end with it: their process groups and
// profiles go, as close() would have done.
const open = new Set();
process.on('exit', () => {
  for (const b of open) {
    try {
      process.kill(-b.proc.pid, 'SIGKILL');
    } catch (e) { /* gone already */ }
    fs.rmSync(b.profile, { recursive: true, force: true });
  }
});

class Browser {
  static async launch(extraFlags) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'td-chromium-'));
    // A process group of its own, so that closing ends every process of this browser (and no other).
    const proc = spawn(CHROMIUM, flags(profile, extraFlags).concat(['about:blank']), { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    let stderr = '';
    proc.stderr.on('data', (d) => { stderr = (stderr + d).slice(-20000); });
    const portFile = path.join(profile, 'DevToolsActivePort');
    const end = Date.now() + 30000;
    const fail = (why) => {
      try {
        process.kill(-proc.pid, 'SIGKILL');
      } catch (e) { /* gone already */ }
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      return new Error(why);
    };
    while (!fs.existsSync(portFile) || fs.readFileSync(portFile, 'utf8').split('\n').length < 2) {
      if (proc.exitCode !== null) throw fail(`chromium exited (${proc.exitCode}): ${stderr.slice(-2000)}`);
      if (Date.now() > end) throw fail(`chromium did not start: ${stderr.slice(-2000)}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    const [port, wsPath] = fs.readFileSync(portFile, 'utf8').split('\n');
    const ws = new WebSocket(`ws://127.0.0.1:${port}${wsPath}`, { perMessageDeflate: false, maxPayload: 512 * 1024 * 1024 });
    await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
    const browser = new Browser(proc, ws, profile, () => stderr);
    open.add(browser);
    return browser;
  }

  constructor(proc, ws, profile, stderr) {
    this.proc = proc;
    this.ws = ws;
    this.profile = profile;
    this.stderr = stderr;
    this.next = 1;
    this.pending = new Map();
    this.sessions = new Map();
    this.events = new Session(this, undefined);  // the browser's own events (targets, downloads)
    ws.on('message', (data) => {
      const m = JSON.parse(data);
      if (m.id) {
        const p = this.pending.get(m.id);
        if (!p) return;
        this.pending.delete(m.id);
        if (m.error) p.reject(new Error(`${p.method}: ${m.error.message}`));
        else p.resolve(m.result);
      } else if (m.method) {
        const s = m.sessionId ? this.sessions.get(m.sessionId) : this.events;
        const handlers = s && s.handlers.get(m.method);
        if (handlers) handlers.slice().forEach((fn) => fn(m.params));
      }
    });
  }

  send(method, params = {}, sessionId) {
    const id = this.next++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify(msg));
    });
  }

  // A new page (tab) with its session; console messages and page errors are collected.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const s = new Session(this, sessionId);
    s.targetId = targetId;
    s.messages = [];
    this.sessions.set(sessionId, s);
    s.on('Runtime.consoleAPICalled', (p) => s.messages.push(p.args.map((a) => a.value !== undefined ? a.value : a.description).join(' ')));
    s.on('Runtime.exceptionThrown', (p) => s.messages.push('exception: ' + (p.exceptionDetails.exception ? p.exceptionDetails.exception.description : p.exceptionDetails.text)));
    s.on('Page.frameNavigated', (p) => { if (!p.frame.parentId) s.messages.push('navigated to ' + p.frame.url); });
    s.on('Inspector.targetCrashed', () => s.messages.push('the page crashed'));
    await s.send('Page.enable');
    await s.send('Inspector.enable');
    await s.send('Runtime.enable');
    return s;
  }

  async close() {
    open.delete(this);
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* already gone */ }
    this.ws.close();
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    await new Promise((r) => (this.proc.exitCode !== null ? r() : this.proc.once('exit', r)));
    try {
      process.kill(-this.proc.pid, 'SIGKILL');  // its helpers (renderer, GPU) that outlive it
    } catch (e) { /* none left */ }
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

module.exports = { Browser };
