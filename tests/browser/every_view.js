'use strict';
// Opens every name's view of a site in headless Chromium, the way a user
// follows the links, and reports any that fails or logs an error:
//   node every_view.js <site dir> [first N names]
const { siteUrl, withPage, run } = require('./checks');

run(async function () {
  const [siteDir, limit] = process.argv.slice(2);
  let bad = 0, seen = 0, lastAt = 0;
  await withPage({ width: 1280, height: 800 }, async function (p) {
    await p.goto(siteUrl(siteDir, 'index.html'));
    await p.waitFor('document.querySelector(".tree, .missing, h1")');
    const shards = await p.eval('nrxt.store.main.nameShards.length');
    const started = Date.now();
    for (let s = 0; s < shards && !(limit && seen >= +limit); s++) {
      const names = await p.eval(`loadData('n', ${s}).then(l => l.map(e => e[0]))`);
      for (const name of names) {
        if (limit && seen >= +limit) break;
        seen++;
        // Chromium drops a page's navigations beyond 200 in 10 seconds.
        const wait = lastAt + 60 - Date.now();
        if (wait > 0) await new Promise(function (r) { setTimeout(r, wait); });
        lastAt = Date.now();
        const hash = '#' + encodeURIComponent(name);
        await p.eval(`location.hash = ${JSON.stringify(hash)}`);
        const ok = await p.waitFor(`location.hash === ${JSON.stringify(hash)} &&
          document.querySelector('.viewname') && !document.querySelector('.loading') &&
          document.querySelector('.viewname').textContent.trim().endsWith(${JSON.stringify(name)})`).catch(() => false);
        if (!ok || p.errors.length) {
          bad++;
          console.log('FAIL ' + name + (p.errors.length ? ': ' + p.errors.join('; ') : ': ' + await p.eval('location.hash + " " + document.getElementById("app").textContent.slice(0, 60)')));
          p.errors.length = 0;
        }
      }
    }
    console.log(seen + ' views, ' + bad + ' failed, ' + Math.round((Date.now() - started) / seen) + ' ms a view');
  });
  process.exit(bad ? 1 : 0);
});
