'use strict';
// Checks that cdp.js can drive Chromium the way the browser tests need:
// focus, typing, keys, clicks, hash navigation, error capture and screenshots,
// all on pages opened straight from file://.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch } = require('./cdp');

function pageHtml(extra) {
  return `<!doctype html>
<meta charset="utf-8"><title>cdp self-test</title>
<input id="q" autofocus>
<ul id="typed"></ul>
<a id="link" href="#x">jump</a>
<div id="hash">none</div>
<script>
  const q = document.getElementById('q');
  const typed = document.getElementById('typed');
  window.keys = [];
  q.addEventListener('input', () => {
    typed.replaceChildren();
    const li = document.createElement('li');
    li.textContent = q.value;
    typed.append(li);
  });
  q.addEventListener('keydown', (e) => keys.push(e.key + '/' + e.code + '/' + e.keyCode));
  addEventListener('hashchange', () => {
    document.getElementById('hash').textContent = location.hash || 'none';
  });
</script>
${extra}
`;
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nrxt-cdp-selftest-'));
  const url = (name) => 'file://' + path.join(dir, name);
  fs.writeFileSync(path.join(dir, 'clean.html'), pageHtml(''));
  fs.writeFileSync(path.join(dir, 'console.html'), pageHtml('<script>console.error("boom", 42)</script>'));
  fs.writeFileSync(path.join(dir, 'missing.html'), pageHtml('<script src="missing.js"></script>'));

  const failures = [];
  async function check(name, fn) {
    try {
      const detail = await fn();
      console.log(`ok   ${name}${detail ? ' (' + detail + ')' : ''}`);
    } catch (e) {
      console.log(`FAIL ${name}: ${e.message}`);
      failures.push(name);
    }
  }
  function expect(cond, msg) { if (!cond) throw new Error(msg); }

  const started = Date.now();
  let b;
  try {
    b = await launch({ width: 800, height: 600 });
    const p = await b.newPage();
    await p.goto(url('clean.html'));

    await check('autofocus puts focus on the input', async () => {
      await p.waitFor('document.activeElement && document.activeElement.id === "q"');
    });
    await check('typing "abc" is listed', async () => {
      await p.type('abc');
      const v = await p.waitFor('document.querySelector("#typed li")?.textContent === "abc" && "abc"');
      return v;
    });
    await check('Backspace and ArrowDown reach the page as keys', async () => {
      await p.key('Backspace');
      await p.waitFor('document.querySelector("#typed li")?.textContent === "ab"');
      await p.key('ArrowDown');
      const keys = await p.eval('keys.join(" ")');
      expect(keys === 'Backspace/Backspace/8 ArrowDown/ArrowDown/40', `keydowns seen: ${keys}`);
    });
    await check('clicking the link changes the hash', async () => {
      await p.click('#link');
      await p.waitFor('location.hash === "#x" && document.getElementById("hash").textContent === "#x"');
    });
    await check('history.back() returns', async () => {
      await p.eval('history.back()');
      await p.waitFor('location.hash === "" && document.getElementById("hash").textContent === "none"');
    });
    await check('click on a missing element throws', async () => {
      let err = null;
      await p.click('#nope').catch((e) => { err = e; });
      expect(err && /#nope/.test(err.message), 'no error naming the selector');
    });
    await check('waitFor timeout names the expression', async () => {
      let err = null;
      await p.waitFor('window.neverSet', 200).catch((e) => { err = e; });
      expect(err && err.message.includes('window.neverSet'), `got: ${err && err.message}`);
    });
    await check('screenshot writes a PNG', async () => {
      const file = path.join(dir, 'shot.png');
      await p.screenshot(file);
      const head = fs.readFileSync(file).subarray(0, 8);
      expect(head.equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])), 'bad signature');
      return fs.statSync(file).size + ' bytes';
    });
    await check('clean page reports no errors', async () => {
      expect(p.errors.length === 0, p.errors.join(' | '));
    });

    await check('console.error shows up in errors', async () => {
      const q = await b.newPage();
      await q.goto(url('console.html'));
      await q.waitFor('true'); // let pending console events arrive
      expect(q.errors.some((e) => e.includes('boom 42')), `errors: ${q.errors.join(' | ') || 'none'}`);
      await q.close();
      return q.errors.join(' | ');
    });
    await check('missing script shows up in errors', async () => {
      const q = await b.newPage();
      await q.goto(url('missing.html'));
      await q.waitFor('true');
      expect(q.errors.some((e) => e.includes('missing.js')), `errors: ${q.errors.join(' | ') || 'none'}`);
      await q.close();
      return q.errors.join(' | ');
    });
  } catch (e) {
    console.log(`FAIL setup: ${e.message}`);
    failures.push('setup');
  } finally {
    if (b) {
      await b.close();
      if (fs.existsSync(b.profile)) {
        console.log('FAIL browser profile left behind: ' + b.profile);
        failures.push('profile cleanup');
      }
    }
    fs.rmSync(dir, { recursive: true, force: true });
  }

  console.log(`${failures.length ? 'FAILED ' + failures.length : 'all passed'} in ${Date.now() - started} ms`);
  process.exit(failures.length ? 1 : 0);
}

main();
