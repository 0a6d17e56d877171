'use strict';
// The site of a program of very many files in a real browser
// (site_scale.sh writes it; file N is dK/fN.c and defines fN and vN):
//   node site_files.js <site dir> <files>
// The index lists the first 1,000 files and 1,000 more a click; a view of
// the last file's name names its file.
const { check, siteUrl, runChecks } = require('./checks');

const [siteDir, files] = process.argv.slice(2);

runChecks(async function (p) {
  const index = siteUrl(siteDir, 'index.html');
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
});
