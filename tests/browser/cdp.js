// Driving headless Chromium over its DevTools protocol on a pipe (no npm
// packages): start it, open a page, send commands, hear events; and a
// small PNG reader for the screenshots it takes.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

// The browser to use: a setting first (ULPX_CHROMIUM), then PATH.
function findChromium(setting) {
  const chosen = setting || process.env.ULPX_CHROMIUM;
  if (chosen) return fs.existsSync(chosen) ? chosen : '';
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) { /* not here */ }
    }
  }
  return '';
}

class Browser {
  static async start(executable, { width = 1400, height = 1000 } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ulpx-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--remote-debugging-pipe', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--hide-scrollbars', '--mute-audio', '--force-device-scale-factor=1'];
    // Chromium's sandbox refuses to start as root; only then is it turned off.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    args.push('about:blank');
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    child.stderr.on('data', (d) => { browser.stderr += d; });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
    child.on('exit', () => {
      for (const { reject } of this.waiting.values()) reject(new Error('chromium ended: ' + this.stderr.slice(-2000)));
      this.waiting.clear();
    });
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (let end = this.buffer.indexOf(0); end >= 0; end = this.buffer.indexOf(0)) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id !== undefined && this.waiting.has(message.id)) {
        const { resolve, reject, method } = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(method + ': ' + JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        for (const listen of this.listeners) listen(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listen) { this.listeners.push(listen); }

  // A new tab, attached, with its page, runtime and log events on.
  async openTab() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = new Tab(this, sessionId);
    await tab.send('Page.enable');
    await tab.send('Runtime.enable');
    await tab.send('Log.enable');
    return tab;
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), delay(3000)]); } catch (e) { /* already gone */ }
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await Promise.race([this.exited, delay(3000)]);
    // Its helper processes may still be writing there for a moment.
    try { fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }); } catch (e) { /* left in the temporary folder */ }
  }
}

class Tab {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];  // errors and warnings the page reported
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled' && ['error', 'warning', 'assert'].includes(m.params.type))
        this.console.push(m.params.type + ': ' + m.params.args.map((a) => a.value ?? a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        this.console.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception?.description ?? m.params.exceptionDetails.text));
      if (m.method === 'Log.entryAdded' && ['error', 'warning'].includes(m.params.entry.level))
        this.console.push(m.params.entry.level + ': ' + m.params.entry.text);
      if (m.method === 'Page.loadEventFired' && this.onLoad) this.onLoad();
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // The value of `expression`, awaited when it is a promise.
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('in the page: ' + (r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
    return r.result.value;
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => { this.onLoad = resolve; });
    await this.send('Page.navigate', { url });
    await loaded;
    await this.waitFor('document.body && document.body.dataset.ready === "true"');
  }

  // Leaves the page for an empty one, so that the next load starts afresh.
  async blank() {
    const loaded = new Promise((resolve) => { this.onLoad = resolve; });
    await this.send('Page.navigate', { url: 'about:blank' });
    await loaded;
  }

  async reload() {
    const loaded = new Promise((resolve) => { this.onLoad = resolve; });
    await this.send('Page.reload', { ignoreCache: true });
    await loaded;
    await this.waitFor('document.body && document.body.dataset.ready === "true"');
  }

  async waitFor(expression, timeoutMs = 20000) {
    const until = Date.now() + timeoutMs;
    while (!(await this.evaluate(`Boolean(${expression})`))) {
      if (Date.now() > until) throw new Error('timed out waiting for ' + expression);
      await delay(20);
    }
  }

  // Waits until the page has drawn what its last event asked for.
  settled() {
    return this.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(window.ulpxPage.drawn()))))');
  }

  mouse(type, x, y, extra = {}) {
    return this.send('Input.dispatchMouseEvent', { type, x, y, ...extra });
  }

  async wheel(x, y, deltaY) {
    await this.mouse('mouseWheel', x, y, { deltaX: 0, deltaY });
    await this.settled();
  }

  async key(key, code, keyCode) {
    const text = key.length === 1 ? key : undefined;
    await this.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, windowsVirtualKeyCode: keyCode, text });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode });
    await this.settled();
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: false });
    return Buffer.from(data, 'base64');
  }
}

function delay(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// The pixels of an 8-bit RGB or RGBA PNG without interlacing, as Chromium
// writes its screenshots: { width, height, rgba(x, y) }.
function readPng(png) {
  let at = 8, width = 0, height = 0, colourType = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('PNG not 8-bit or interlaced');
      colourType = body[9];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : colourType === 2 ? 3 : 0;
  if (!channels) throw new Error('PNG colour type ' + colourType);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + i] = (line[i] + predicted) & 255;
    }
  }
  return {
    width, height,
    rgb(x, y) {
      const i = y * stride + x * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

// The script's options (--name value ...), the `needed` ones made absolute
// paths; throws when one is missing.
function readPathOptions(args, needed) {
  const o = {};
  for (let i = 0; i + 1 < args.length; i += 2) o[args[i].replace(/^--/, '')] = args[i + 1];
  for (const name of needed) {
    if (!o[name]) throw new Error('missing --' + name);
    o[name] = path.resolve(o[name]);
  }
  return o;
}

// A test's checks: `check(condition, message)` counts each, prints and
// keeps the message of each that fails, and gives back the condition.
function checkList() {
  const list = { failures: [], count: 0 };
  list.check = (condition, message) => {
    list.count++;
    if (!condition) {
      list.failures.push(message);
      console.log('FAILED: ' + message);
    }
    return condition;
  };
  return list;
}

// Runs `body(browser)` in a fresh headless Chromium and ends the process
// with the verdict of `checks` (a checkList): skipped (and said so) where
// Chromium is missing, except under CI, which installs it; failed when a
// check failed or the body throws.
async function runInChromium(setting, work, body, checks) {
  const chromium = findChromium(setting);
  if (!chromium) {
    if (process.env.CI) {
      console.log('FAILED: chromium is missing (Debian package chromium); CI installs it');
      process.exit(1);
    }
    console.log('browser tests skipped: chromium is not installed (Debian package chromium)');
    return;
  }
  fs.mkdirSync(work, { recursive: true });
  try {
    const browser = await Browser.start(chromium);
    try {
      await body(browser);
    } finally {
      await browser.close();
    }
  } catch (e) {
    console.log('FAILED: ' + (e.stack || e));
    process.exit(1);
  }
  console.log(`${checks.count} checks, ${checks.failures.length} failed`);
  if (checks.failures.length) process.exit(1);
}

module.exports = { findChromium, Browser, readPng, delay, checkList, runInChromium, readPathOptions };
