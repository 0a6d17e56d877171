'use strict';
// The site of a program of very many files in a real browser
// (site_scale.sh writes it; file N is dK/fN.c and defines fN and vN):
//   node site_files.js <site dir> <files>
// The index lists the first 1,000 files and 1,000 more a click; a view of
// the last file's name names its file.
const path = require('path');
const { launch } = require('./cdp');

const [siteDir, files] = process.argv.slice(2);
const failures = [];
function check(what, ok, detail) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : ': ' + detail));
  if (!ok) failures.push(what);
}

async function main() {
  const b = await launch({ width: 1280, height: 860 });
  try {
    const p = await b.newPage();
    const index = 'file://' + path.resolve(siteDir) + '/index.html';
    await p.goto(index);
    await p.waitFor('document.querySelectorAll(".files li.file").length === 1000', 10000);
    check('the index lists 1,000 files', true);
    await p.click('.files button.more');
    const more = await p.waitFor('document.querySelectorAll(".files li.file").length === 2000', 10000).catch(() => false);
    const last = await p.eval('[...document.querySelectorAll(".files li.file a")].pop().textContent');
    check('a click lists 1,000 more', more && last === 'd1/f1999.c', last);
    const name = 'f' + (files - 1);
    await p.eval(`location.hash = '#${name}'`);
    await p.waitFor('document.querySelector(".viewname")', 10000);
    const where = await p.eval('document.querySelector(".facts a.where").textContent');
    const want = 'd' + Math.floor((files - 1) / 1000) + '/' + name + '.c:2';
    check('the view of ' + name + ' names its file', where === want, where + ' against ' + want);
    check('no page met an error', p.errors.length === 0, p.errors.join('; '));
  } finally {
    await b.close();
  }
  if (failures.length) {
    console.log(failures.length + ' failed');
    process.exit(1);
  }
}

main().catch(function (e) { console.log('FAIL ' + (e && e.stack || e)); process.exit(1); });
