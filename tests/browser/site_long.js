'use strict';
// A site of a source of a million lines in a real browser (site_check.sh
// writes it): line 1 declares v, which the lines after use once each,
// but for those of a comment from line 100000 to line 123460.
//   node site_long.js <site dir>
// Its page opened at a line shows that line within seconds, coloured as
// the whole file would colour it; the view of v shows its million use
// sites a page at a time, each page within seconds.
const { check, siteUrl, runChecks } = require('./checks');

const [siteDir] = process.argv.slice(2);
const SECONDS = 5;

// ms until expr holds, or -1 after SECONDS.
async function timed(p, expr) {
  const from = Date.now();
  const held = await p.waitFor(expr, SECONDS * 1000).catch(() => false);
  return held ? Date.now() - from : -1;
}

function visible(id) {
  return `(() => { const l = document.getElementById(${JSON.stringify(id)});
    if (!l || !l.classList.contains('target')) return false;
    const r = l.getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight; })()`;
}

runChecks(async function (p) {
  const from = Date.now();
  await p.goto(siteUrl(siteDir, 'src/0/0.html#L123456'), SECONDS * 1000).catch(() => {});
  const shown = await timed(p, visible('L123456')) >= 0, took = Date.now() - from;
  check('the page opened at line 123456 shows it in ' + took + ' ms', shown && took < SECONDS * 1000);
  check('line 123456 is in the comment that began 23456 lines before',
    await p.eval('!!document.querySelector("#L123456 .tx > .cm") && !document.querySelector("#L123456 a.name")'));
  check('line 123461, after the comment, links v',
    await p.eval('!document.querySelector("#L123461 .cm") && !!document.querySelector("#L123461 a.name")'));
  // At the top of the page, the button in sight.
  const lines = await p.eval('scrollTo(0, 0), document.querySelectorAll(".ln").length');
  const at = `document.getElementById(${JSON.stringify(await p.eval('document.querySelector(".ln").id'))}).getBoundingClientRect().top`;
  const top = await p.eval(at);
  await p.click('button.lines:not([hidden])');
  check('the lines before come on a click, the page kept where it was',
    await p.eval('document.querySelectorAll(".ln").length') === lines + 1000 && Math.abs(await p.eval(at) - top) < 2,
    lines + ' lines at ' + top + ' then ' + await p.eval('document.querySelectorAll(".ln").length') + ' at ' + await p.eval(at));
  await p.eval('location.hash = "#L1000000"');
  check('the last line comes at its link', await timed(p, visible('L1000000') + ' && document.querySelector("#L1000000 .tx").textContent === "}"') >= 0);

  await p.goto(siteUrl(siteDir, 'index.html#v'));
  const rows = 'document.querySelectorAll(".use").length';
  await p.waitFor('document.querySelector(".viewname")');
  const given = await p.eval(rows);
  for (const want of [given + 1000, given + 2000]) {
    const clicked = Date.now();
    await p.click('.list:last-of-type button.more');
    const took = await timed(p, `${rows} === ${want} && document.querySelector(".list:last-of-type button.more:not([disabled])")`);
    check(want + ' use sites shown, ' + (took < 0 ? 'not in ' + SECONDS + ' s' : 'in ' + (Date.now() - clicked) + ' ms'), took >= 0);
  }
  check('the last use site shows its line', await timed(p, '[...document.querySelectorAll(".use .text")].pop().textContent === "v++;"') >= 0);
  const where = await p.eval('[...document.querySelectorAll(".use .where")].pop().getAttribute("href")');
  const line = /#(L\d+)$/.exec(where)[1];
  await p.click('.use:last-child .where');
  check('its link lands on ' + line, await timed(p, visible(line)) >= 0);
});
