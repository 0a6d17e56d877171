'use strict';
// A call tree thousands of levels deep in a real browser (site_check.sh
// writes it: main calls f1, f1 calls f2, and so on down):
//   node site_deep.js <site dir> <levels>
// Unfolded line by line to its end within seconds, each line indented no
// further than the cap and the deep ones showing their level; folded and
// unfolded again at once.
const { check, siteUrl, runChecks } = require('./checks');

const [siteDir, levels] = process.argv.slice(2);
const SECONDS = 30;

runChecks(async function (p) {
  await p.goto(siteUrl(siteDir, 'index.html'));
  await p.waitFor('document.querySelector(".tree .tog")');
  // Each click on the last line's toggle, as a user would go down.
  const took = await p.eval(`(async () => {
    const from = performance.now();
    for (;;) {
      const last = document.querySelector('.tree').lastElementChild;
      const tog = last.querySelector('.tog[aria-expanded=false]');
      if (!tog || performance.now() - from > ${SECONDS * 1000}) break;
      tog.click();
      await last.loaded;
    }
    document.body.offsetHeight;
    return performance.now() - from;
  })()`);
  const shown = await p.eval('document.querySelectorAll(".tree .node").length');
  check('the tree unfolds to its ' + levels + ' levels in ' + Math.round(took) + ' ms', shown === +levels + 1 && took < SECONDS * 1000,
    shown + ' lines');
  const deepest = await p.eval(`(() => {
    const n = document.querySelector('.tree').lastElementChild;
    return [n.getAttribute('data-level'), (n.querySelector('.depth') || {}).textContent,
      n.querySelector('.name').getBoundingClientRect().left];
  })()`);
  check('the deepest line shows its level', deepest[0] === levels && deepest[1] === levels, JSON.stringify(deepest));
  check('the deepest line is indented no further than the cap', deepest[2] < 1000, JSON.stringify(deepest));
  const again = await p.eval(`(() => {
    const from = performance.now();
    const root = document.querySelector('.tree .tog');
    root.click();
    const folded = document.querySelectorAll('.tree .node:not([hidden])').length;
    document.body.offsetHeight;
    root.click();
    document.body.offsetHeight;
    return [folded, document.querySelectorAll('.tree .node:not([hidden])').length, performance.now() - from];
  })()`);
  check('folded, one line stays; unfolded, all again, in ' + Math.round(again[2]) + ' ms',
    again[0] === 1 && again[1] === +levels + 1 && again[2] < 2000, JSON.stringify(again));
});
