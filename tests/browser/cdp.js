'use strict';
// Minimal DevTools-protocol driver for headless Chromium, used by the browser
// tests. Talks over --remote-debugging-pipe so no port is opened and nothing
// outside Node's standard library is needed.

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const CALL_TIMEOUT = 10000;

// Browsers still alive; killed and their profiles removed if the test process
// ends without calling close().
const live = new Set();
let hooksInstalled = false;

// Chromium runs in its own process group, so its helpers (GPU, network,
// renderers) can be killed with it instead of outliving the test.
function killGroup(proc) {
  try { process.kill(-proc.pid, 'SIGKILL'); } catch (_) { /* already gone */ }
}

function sleepSync(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

// Synchronous because it also runs from the 'exit' hook. Killed helpers may
// still be flushing into the profile for a moment, hence the retry loop.
function killNow(b) {
  live.delete(b);
  if (b.proc.pid) killGroup(b.proc);
  for (let i = 0; i < 20 && fs.existsSync(b.profile); i++) {
    sleepSync(50);
    try { fs.rmSync(b.profile, { recursive: true, force: true }); } catch (_) { /* retry */ }
  }
}

function installHooks() {
  if (hooksInstalled) return;
  hooksInstalled = true;
  process.on('exit', () => { for (const b of [...live]) killNow(b); });
  // 'exit' does not run on a fatal signal, so clean up and re-raise it.
  for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.once(sig, () => {
      for (const b of [...live]) killNow(b);
      process.kill(process.pid, sig);
    });
  }
}

function withTimeout(promise, ms, what) {
  let timer;
  const t = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, t]).finally(() => clearTimeout(timer));
}

function describeArg(a) {
  if (a.type === 'string') return a.value;
  if ('value' in a) return JSON.stringify(a.value);
  if (a.unserializableValue) return a.unserializableValue;
  return a.description || a.type;
}

function exceptionText(d) {
  const msg = (d.exception && d.exception.description) || d.text || 'exception';
  const where = d.url ? ` (${d.url}:${d.lineNumber + 1})` : '';
  return msg + where;
}

// Only keys the tests actually press; "text" makes Chromium run the key's
// default action the way a real keypress would (e.g. submitting a form).
const KEYS = {
  Enter: { key: 'Enter', code: 'Enter', vk: 13, text: '\r' },
  ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', vk: 40 },
  ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', vk: 38 },
  Escape: { key: 'Escape', code: 'Escape', vk: 27 },
  Backspace: { key: 'Backspace', code: 'Backspace', vk: 8 },
};

class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.errors = [];
    this.listeners = new Map();
  }

  send(method, params, timeout) {
    return this.browser.send(method, params, this.sessionId, timeout);
  }

  once(method, timeout, what) {
    let entry;
    const p = new Promise((resolve) => {
      entry = resolve;
      if (!this.listeners.has(method)) this.listeners.set(method, new Set());
      this.listeners.get(method).add(entry);
    });
    return withTimeout(p, timeout, what)
      .finally(() => this.listeners.get(method).delete(entry));
  }

  onEvent(method, params) {
    if (method === 'Runtime.consoleAPICalled' && params.type === 'error') {
      this.errors.push('console.error: ' + params.args.map(describeArg).join(' '));
    } else if (method === 'Runtime.exceptionThrown') {
      this.errors.push('uncaught: ' + exceptionText(params.exceptionDetails));
    } else if (method === 'Log.entryAdded' && params.entry.level === 'error') {
      const e = params.entry;
      this.errors.push(`log(${e.source}): ${e.text}${e.url ? ' ' + e.url : ''}`);
    }
    const set = this.listeners.get(method);
    if (set) for (const fn of [...set]) fn(params);
  }

  async goto(url, timeout = CALL_TIMEOUT) {
    const loaded = this.once('Page.loadEventFired', timeout, `goto ${url}: no load event`);
    loaded.catch(() => {}); // observed below; avoids an unhandled rejection if navigate fails first
    const r = await this.send('Page.navigate', { url }, timeout);
    if (r.errorText) throw new Error(`goto ${url}: ${r.errorText}`);
    // A same-document (hash) navigation has no loader and fires no load event.
    if (!r.loaderId) return;
    await loaded;
  }

  async eval(expr) {
    const r = await this.send('Runtime.evaluate', {
      expression: expr, returnByValue: true, awaitPromise: true,
    });
    if (r.exceptionDetails) throw new Error(`eval ${expr}: ${exceptionText(r.exceptionDetails)}`);
    return r.result.value;
  }

  async waitFor(expr, timeoutMs = 5000) {
    const end = Date.now() + timeoutMs;
    let lastErr = null;
    for (;;) {
      try {
        const v = await this.eval(expr);
        if (v) return v;
        lastErr = null;
      } catch (e) {
        // The context can vanish mid-navigation; keep polling but report it.
        lastErr = e;
      }
      if (Date.now() >= end) {
        throw new Error(`waitFor timed out after ${timeoutMs} ms: ${expr}` +
          (lastErr ? ` (last error: ${lastErr.message})` : ''));
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async click(selector) {
    const box = await this.eval(`(() => {
      const el = document.querySelector(${JSON.stringify(selector)});
      if (!el) return null;
      el.scrollIntoView({ block: 'center', inline: 'center' });
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
    })()`);
    if (!box) throw new Error(`click: no element matches ${selector}`);
    if (!box.w || !box.h) throw new Error(`click: ${selector} has an empty box (hidden?)`);
    const base = { x: box.x, y: box.y };
    await this.send('Input.dispatchMouseEvent', { ...base, type: 'mouseMoved', button: 'none' });
    await this.send('Input.dispatchMouseEvent',
      { ...base, type: 'mousePressed', button: 'left', buttons: 1, clickCount: 1 });
    await this.send('Input.dispatchMouseEvent',
      { ...base, type: 'mouseReleased', button: 'left', buttons: 0, clickCount: 1 });
  }

  async type(text) {
    for (const ch of text) await this.send('Input.insertText', { text: ch });
  }

  async key(name) {
    const k = KEYS[name];
    if (!k) throw new Error(`key: unsupported key ${name}`);
    const ev = {
      key: k.key, code: k.code,
      windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk,
    };
    await this.send('Input.dispatchKeyEvent',
      { ...ev, type: k.text ? 'keyDown' : 'rawKeyDown', ...(k.text ? { text: k.text, unmodifiedText: k.text } : {}) });
    await this.send('Input.dispatchKeyEvent', { ...ev, type: 'keyUp' });
  }

  async screenshot(file) {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(r.data, 'base64'));
  }

  async close() {
    this.browser.pages.delete(this.sessionId);
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}

class Browser {
  constructor(proc, profile, opts) {
    this.proc = proc;
    this.profile = profile;
    this.width = opts.width || 1280;
    this.height = opts.height || 800;
    this.nextId = 1;
    this.pending = new Map();
    this.pages = new Map();
    this.stderrTail = '';
    this.exited = new Promise((resolve) => proc.once('exit', resolve));
    this.closing = null;

    const out = proc.stdio[4];
    let buf = Buffer.alloc(0);
    out.on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      let nul;
      while ((nul = buf.indexOf(0)) !== -1) {
        const text = buf.subarray(0, nul).toString('utf8');
        buf = buf.subarray(nul + 1);
        this.onMessage(JSON.parse(text));
      }
    });
    if (proc.stderr) {
      // Keep draining stderr so Chromium never blocks on it; the tail goes into error messages.
      proc.stderr.on('data', (d) => { this.stderrTail = (this.stderrTail + d).slice(-2000); });
    }
    proc.stdio[3].on('error', () => {}); // EPIPE after a crash surfaces through 'exit' instead
    proc.once('error', (e) => {
      for (const p of this.pending.values()) p.reject(e);
      this.pending.clear();
    });
    proc.once('exit', (code, sig) => {
      const why = new Error(`chromium exited (${sig || code})` +
        (this.closing ? '' : `\n${this.stderrTail.trim()}`));
      for (const p of this.pending.values()) p.reject(why);
      this.pending.clear();
      live.delete(this);
    });
  }

  onMessage(msg) {
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}${msg.error.data ? ' (' + msg.error.data + ')' : ''}`));
      else p.resolve(msg.result);
      return;
    }
    const page = msg.sessionId && this.pages.get(msg.sessionId);
    if (page) page.onEvent(msg.method, msg.params);
  }

  send(method, params = {}, sessionId, timeout = CALL_TIMEOUT) {
    if (this.proc.exitCode !== null || this.proc.signalCode !== null) {
      return Promise.reject(new Error(`${method}: chromium is not running`));
    }
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    const p = new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
    });
    this.proc.stdio[3].write(JSON.stringify(msg) + '\0');
    return withTimeout(p, timeout, method).finally(() => this.pending.delete(id));
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.pages.set(sessionId, page);
    await Promise.all([
      page.send('Page.enable'),
      page.send('Runtime.enable'),
      page.send('Log.enable'),
      page.send('Emulation.setDeviceMetricsOverride', {
        width: this.width, height: this.height, deviceScaleFactor: 1, mobile: false,
      }),
    ]);
    return page;
  }

  close() {
    if (!this.closing) {
      this.closing = (async () => {
        // Ask politely first so Chromium tears down its helpers, then insist.
        this.send('Browser.close', {}, undefined, 2000).catch(() => {});
        const exited = await Promise.race([
          this.exited.then(() => true),
          new Promise((r) => setTimeout(() => r(false), 3000)),
        ]);
        if (!exited) {
          killGroup(this.proc);
          await this.exited;
        }
        live.delete(this);
        killGroup(this.proc); // stragglers of a clean shutdown
        fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 });
      })();
    }
    return this.closing;
  }
}

async function launch(opts = {}) {
  const width = opts.width || 1280;
  const height = opts.height || 800;
  const bin = process.env.CHROMIUM || 'chromium';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nrxt-cdp-'));
  const args = [
    '--headless=new',
    '--remote-debugging-pipe',
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--no-default-browser-check',
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`,
    'about:blank',
  ];
  const proc = spawn(bin, args, {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    detached: true,
  });
  installHooks();
  const b = new Browser(proc, profile, { width, height });
  live.add(b);

  const spawnFailed = new Promise((_, reject) => proc.once('error', (e) => {
    reject(new Error(`cannot start ${bin}: ${e.message} (set CHROMIUM to the binary)`));
  }));
  try {
    await Promise.race([b.send('Browser.getVersion', {}, undefined, 15000), spawnFailed]);
  } catch (e) {
    killNow(b);
    throw e;
  }
  return b;
}

module.exports = { launch };
