'use strict';
// The frame the browser checks share: a line a check, the failed ones
// counted at the end, and a browser with one page that is closed however
// the checks end.  Each script is its own process, so the failures are
// this module's own.

const path = require('path');
const { launch } = require('./cdp');

const failures = [];

function check(what, ok, detail) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : ': ' + detail));
  if (!ok) failures.push(what);
}

// The file:// address of a page of the site written in siteDir.
function siteUrl(siteDir, page) {
  return 'file://' + path.resolve(siteDir) + '/' + page;
}

// Runs body(page) in a new page of a browser of that size; the browser
// goes whether body returns or throws.
async function withPage(size, body) {
  const b = await launch(size);
  try {
    await body(await b.newPage());
  } finally {
    await b.close();
  }
}

// Runs main, and exits 1 with the stack when it throws.
function run(main) {
  main().catch(function (e) { console.log('FAIL ' + (e && e.stack || e)); process.exit(1); });
}

// Runs body(page) as a list of checks: last, that no page met an error;
// then exits 1 when any failed.
function runChecks(body, size = { width: 1280, height: 860 }) {
  run(async function () {
    await withPage(size, async function (p) {
      await body(p);
      check('no page met an error', p.errors.length === 0, p.errors.join('; '));
    });
    if (failures.length) {
      console.log(failures.length + ' failed');
      process.exit(1);
    }
  });
}

module.exports = { check, siteUrl, withPage, run, runChecks };
