'use strict';
// The site of --html in a real browser, checked against the reports of
// the same run (written with --lang=en, so that they parse as ASCII):
//   node site_check.js <site dir> <report path without .T0x> <screenshot.png> <name>...
// The names given are looked up through the search box and their views
// compared with T02; the call tree, unfolded whole, with T01.  A name
// given as name=file:line,... (a site of --real) has exactly those use
// sites marked as only naming it, and with =caller,... after, exactly
// those callers.  A pair given as A->B is asked of the
// path finder in A's view, and its answer compared with the chains found
// from T02 here.  The links T02 marks as calls through a pointer (--real)
// are marked so in the views, dashed in the pictures and in the path
// finder's chains.
const fs = require('fs');
const { check, siteUrl, runChecks } = require('./checks');

const [siteDir, reportPath, shotPath, ...asked] = process.argv.slice(2);
const given = asked.filter(function (g) { return !g.includes('->'); });
const pairs = asked.filter(function (g) { return g.includes('->'); }).map(function (g) { return g.split('->'); });
const names = given.map(function (g) { return g.split('=')[0]; });
// name=file:line,...=caller,...: the callers that only name it, besides.
const namedOnly = new Map(), namedParents = new Map();
for (const g of given) {
  const [name, sites, callers] = g.split('=');
  if (sites !== undefined) namedOnly.set(name, sites.split(',').filter(Boolean));
  if (callers !== undefined) namedParents.set(name, callers.split(',').filter(Boolean));
}

// T01's lines: [level, number, mark, name, reference, marks, comment,
// file:line].
function treeLines(text) {
  const lines = [];
  for (const l of text.split('\n')) {
    const at = l.indexOf(' : ');
    if (at < 0) continue;
    const [file, line] = l.slice(0, at).trim().split(/\s+/);
    const rest = l.slice(at + 3);
    const num = rest.slice(0, 8).trim();
    const drawing = /^[| -]*/.exec(rest.slice(8))[0];
    const level = drawing.length / 3;
    const [shown, comment] = rest.slice(8 + drawing.length).split('\t // ');
    const [mark, name, ...tail] = shown.split(/\s+/).filter(Boolean);
    const ref = tail.length && /^\d+\.(\d+|\?+)$/.test(tail[0]) ? tail.shift() : '';
    lines.push([level, num, mark, name, ref, tail.join(' '), comment || '', file && line !== '0' ? file + ':' + line : ''].join('|'));
  }
  return lines;
}

// T02's entries: name -> {parents, children}, each line "lead|name|cross",
// and the names of those marked as called through a pointer (pointerParents,
// pointerChildren).
const POINTER_MARK = ['(through', 'a', 'pointer)'];
function relations(text) {
  const entries = {};
  let current = null;
  for (const l of text.split('\n')) {
    const at = l.indexOf(' : ');
    if (at < 0) { current = null; continue; }
    const words = l.slice(at + 3).split('\t')[0].split(/\s+/).filter(Boolean);
    const pointer = words.slice(-3).join(' ') === POINTER_MARK.join(' ');
    if (pointer) words.splice(-3);
    const name = words[words.length - 1];
    if (!current) {
      current = entries[name] = { parents: [], children: [], pointerParents: [], pointerChildren: [] };
      continue;
    }
    const leadEnd = words.findIndex(function (w) { return /parent$|child$/.test(w); });
    if (leadEnd < 0) continue;   // a repeated definition
    const lead = words.slice(0, leadEnd + 1).join(' ');
    const cross = words[leadEnd + 1] === 'x' ? 'x' : '';
    (/parent$/.test(lead) ? current.parents : current.children).push([lead, name, cross].join('|'));
    if (pointer) (/parent$/.test(lead) ? current.pointerParents : current.pointerChildren).push(name);
  }
  return entries;
}

// Whether the target line's box lies whole in the window below the
// header, or the boxes where it does not.
const targetSeen = `(() => {
  const l = document.querySelector('.ln.target').getBoundingClientRect();
  const head = document.querySelector('header').getBoundingClientRect();
  return l.top >= head.bottom - 0.5 && l.bottom <= innerHeight + 0.5 ||
    { line: [l.top, l.bottom], header: head.bottom, window: innerHeight };
})()`;

// The chains from one name to another as T02 gives them: every simple
// chain along the children of no more than two steps over the least,
// the names' distances to the end found by their parents, sorted by
// length (in the order of the children within a length); the first 5.
// A step T02 marks as through a pointer ends with "*".
function chainsOf(t02, from, to) {
  const nameOf = function (line) { return line.split('|')[1]; };
  const dist = new Map([[to, 0]]);
  for (let level = [to], d = 0; level.length && !(dist.has(from) && d >= dist.get(from) + 2); d++) {
    const next = [];
    for (const n of level) {
      for (const p of (t02[n] || { parents: [] }).parents.map(nameOf)) {
        if (!dist.has(p)) { dist.set(p, d + 1); next.push(p); }
      }
    }
    level = next;
  }
  if (!dist.has(from)) return [];
  const most = dist.get(from) + 2, all = [];
  const walk = function (chain) {
    const at = chain[chain.length - 1];
    if (at === to) {
      all.push(chain.map(function (n, i) {
        return i && t02[chain[i - 1]].pointerChildren.includes(n) ? n + '*' : n;
      }).join(' '));
      return;
    }
    for (const c of (t02[at] || { children: [] }).children.map(nameOf)) {
      if (!chain.includes(c) && dist.has(c) && chain.length + dist.get(c) <= most) walk(chain.concat([c]));
    }
  };
  walk([from]);
  return all.map(function (c, i) { return [c, i]; })
    .sort(function (a, b) { return a[0].split(' ').length - b[0].split(' ').length || a[1] - b[1]; })
    .slice(0, 5).map(function (c) { return c[0]; });
}

runChecks(async function (p) {
  const t01 = fs.readFileSync(reportPath + '.T01', 'latin1');
  const t02 = relations(fs.readFileSync(reportPath + '.T02', 'latin1'));
  const index = siteUrl(siteDir, 'index.html');
  await p.goto(index);
  await p.waitFor('document.querySelector(".tree, .missing")');
  await p.waitFor('true');
  check('the index opens with no error', p.errors.length === 0, p.errors.join('; '));
  check('the search box has the focus', await p.eval('document.activeElement.id === "q"'));
  // The legend tells every mark the trees and views use; the file list
  // has every file (up to a page of them), each a link to its page.
  await p.waitFor('document.querySelector(".files li.file")');
  const legend = await p.eval(`[...document.querySelectorAll('.legend dt')].map(d => d.textContent)`);
  const marks = await p.eval(`[texts().kindMarks.slice(1).map(trimmed), trimmed(ui().cross), trimmed(ui().repeated),
    trimmed(ui().more), texts().parentLead, texts().childLead[0], ui().pointer ? [trimmed(ui().pointer)] : []].flat(2)`);
  check('the legend tells every mark', marks.every(function (m) { return legend.includes(m); }),
    JSON.stringify(marks.filter(function (m) { return !legend.includes(m); })));
  check('the legend shows the dashed edge where a call may go through a pointer',
    await p.eval('!ui().pointer === !document.querySelector(".legend .dashsample path.edge.pointer")'));
  const files = await p.eval(`[...document.querySelectorAll('.files li.file a')].map(a => [a.textContent, a.getAttribute('href')])`);
  const fileCount = await p.eval('nrxt.store.main.files');
  check('the file list has the ' + fileCount + ' files', files.length === Math.min(fileCount, 1000) &&
    files.every(function (f, i) { return f[1] === 'src/' + Math.floor(i / 256) + '/' + i + '.html'; }), JSON.stringify(files.slice(0, 3)));

  // An address whose % starts no escape names what was typed, and the
  // page goes on working.
  for (const typed of ['%', '%E0%A4%A']) {
    await p.goto(index + '#' + typed);
    const said = `(document.querySelector("#app .missing") || {}).textContent`;
    check('index.html#' + typed + ' is answered for ' + typed,
      await p.waitFor(`${said} === fmt(ui().notFound, ${JSON.stringify(typed)})`).catch(() => false), await p.eval(said));
  }
  await p.eval(`location.hash = ${JSON.stringify('#' + encodeURIComponent(names[0] || 'main'))}`);
  check('a name\'s view opens after them', await p.waitFor('document.querySelector(".viewname")').catch(() => false));
  check('no error on the way', p.errors.length === 0, p.errors.join('; '));
  await p.goto(index);
  await p.waitFor('document.querySelector(".tree, .missing")');

  // Every line unfolded, level by level, as a user would click.
  for (;;) {
    const closed = await p.eval('document.querySelectorAll(".tog[aria-expanded=false]").length');
    if (!closed) break;
    await p.eval('Promise.all([...document.querySelectorAll(".tog[aria-expanded=false]")].map(t => (t.click(), null)))');
    await p.eval('Promise.all([...document.querySelectorAll(".node")].map(n => n.loaded))');
  }
  const shown = await p.eval(`[...document.querySelectorAll('.tree .line')].map(l => {
    const level = Number(l.parentElement.getAttribute('data-level'));
    const t = s => (l.querySelector(s) || {}).textContent || '';
    const flags = [...l.querySelectorAll('.flag')].map(f => f.textContent).join(' ');
    return [level, t('.num'), t('.mark'), t('.name'), t('.ref'), flags, t('.comment').slice(3), t('.where')].join('|');
  })`);
  const expected = treeLines(t01);
  const firstDiff = expected.findIndex(function (e, i) { return e !== shown[i]; });
  // Every file:line of a tree leads to the name's line.
  const whereOk = await p.eval(`[...document.querySelectorAll('.tree a.where')].every(a =>
    a.getAttribute('href').endsWith('#L' + a.textContent.split(':').pop()))`);
  check('the tree lines\' file:line link to their lines', whereOk);
  check('the call tree unfolded shows T01\'s ' + expected.length + ' lines', shown.length === expected.length &&
    firstDiff < 0, 'shown ' + shown.length + ', first difference at ' + firstDiff + ': ' +
    shown[firstDiff] + ' against ' + expected[firstDiff]);

  for (const name of names) {
    await p.goto(index);
    await p.waitFor('document.activeElement.id === "q"');
    await p.type(name);
    const listed = await p.waitFor(`[...document.querySelectorAll('#hits li[role=option] .name')]
      .some(a => a.textContent.trim().endsWith(${JSON.stringify(name)}))`);
    check('typing ' + name + ' lists it', listed);
    await p.click(`#hits a[href="#${encodeURIComponent(name)}"]`);
    await p.waitFor(`location.hash === '#${encodeURIComponent(name)}' && document.querySelector('.viewname')`);
    const rows = function (section) {
      return p.eval(`[...document.querySelectorAll('.list')[${section}].querySelectorAll('li.rel')].map(li =>
        [li.querySelector('.lead').title.trim().split(/\\s+/).join(' '), li.querySelector('.name').textContent,
         li.querySelector('.flag') ? 'x' : ''].join('|'))`);
    };
    const entry = t02[name] || { parents: [], children: [], pointerParents: [], pointerChildren: [] };
    const plain = await p.eval(`[...document.querySelectorAll('li.rel .lead')].every(l => !/parent|child/.test(l.textContent)) &&
      [...document.querySelectorAll('.list')[0].querySelectorAll('li.rel .lead')].every(l =>
        !l.textContent.includes(ui().wordOwn) && !l.textContent.includes(ui().wordBack))`);
    check(name + ': the leads are plain words', plain);
    const parents = await rows(0), children = await rows(1);
    check(name + ': parents as in T02', JSON.stringify(parents) === JSON.stringify(entry.parents),
      JSON.stringify(parents) + ' against ' + JSON.stringify(entry.parents));
    check(name + ': children as in T02', JSON.stringify(children) === JSON.stringify(entry.children),
      JSON.stringify(children) + ' against ' + JSON.stringify(entry.children));
    const pointerRows = function (section) {
      return p.eval(`[...document.querySelectorAll('.list')[${section}].querySelectorAll('li.rel')]
        .filter(li => li.querySelector('.usekind.pointer')).map(li => li.querySelector('.name').textContent)`);
    };
    const pointerParents = await pointerRows(0), pointerChildren = await pointerRows(1);
    check(name + ': the callers through a pointer as T02 marks them', JSON.stringify(pointerParents) === JSON.stringify(entry.pointerParents),
      JSON.stringify(pointerParents) + ' against ' + JSON.stringify(entry.pointerParents));
    check(name + ': the callees through a pointer as T02 marks them', JSON.stringify(pointerChildren) === JSON.stringify(entry.pointerChildren),
      JSON.stringify(pointerChildren) + ' against ' + JSON.stringify(entry.pointerChildren));
    // The picture's first 12 of each side; their dashed edges, those of
    // the calls through a pointer.
    const drawn = function (lines, pointers) {
      return lines.slice(0, 12).filter(function (l) { return pointers.includes(l.split('|')[1]); }).length;
    };
    const dashed = await p.eval('document.querySelectorAll("svg.picture path.edge.pointer").length');
    const wantDashed = drawn(entry.parents, entry.pointerParents) + drawn(entry.children, entry.pointerChildren);
    check(name + ': the picture dashes the ' + wantDashed + ' calls through a pointer', dashed === wantDashed, 'dashed ' + dashed);
    if (wantDashed) {
      const style = await p.eval('getComputedStyle(document.querySelector("svg.picture path.edge.pointer")).strokeDasharray');
      check(name + ': a dashed edge is drawn dashed', style !== 'none' && style !== '', style);
    }
    const boxes = await p.eval('document.querySelectorAll("svg.picture a rect").length');
    const want = Math.min(parents.length, 12) + Math.min(children.length, 12) + 1;
    check(name + ': the picture draws ' + want + ' names', boxes === want, 'drew ' + boxes);
    const box = await p.eval('(() => { const r = document.querySelector("svg.picture").getBoundingClientRect(); return r.width > 0 && r.height > 0; })()');
    check(name + ': the picture has a size on the page', box);
    await p.waitFor('[...document.querySelectorAll(".use .text")].every(t => t.textContent)');
    const useOk = await p.eval(`[...document.querySelectorAll('.use')].every(li =>
      li.querySelector('.text').textContent.includes(${JSON.stringify(name)}))`);
    check(name + ': every use site shows a line that holds the name', useOk);
    if (namedOnly.has(name) && namedParents.has(name)) {
      const marked = await p.eval(`[...document.querySelectorAll('.list')[0].querySelectorAll('li.rel')]
        .filter(li => li.querySelector('.usekind.named')).map(li => li.querySelector('.name').textContent)`);
      check(name + ': the callers that only name it are marked', JSON.stringify(marked) === JSON.stringify(namedParents.get(name)),
        JSON.stringify(marked) + ' against ' + JSON.stringify(namedParents.get(name)));
    }
    if (namedOnly.has(name)) {
      const marked = await p.eval(`[...document.querySelectorAll('.use')].filter(li => li.querySelector('.flag'))
        .map(li => li.querySelector('.where').textContent)`);
      check(name + ': the use sites that only name it are marked', JSON.stringify(marked) === JSON.stringify(namedOnly.get(name)),
        JSON.stringify(marked) + ' against ' + JSON.stringify(namedOnly.get(name)));
    }
    if (name === names[0]) {
      await p.screenshot(shotPath);
      check('a screenshot is kept', fs.existsSync(shotPath) && fs.statSync(shotPath).size > 1000);
    }
    // The definition's link leads to its line in the source page.
    const where = await p.eval('document.querySelector(".facts a.where").getAttribute("href")');
    const line = /#L(\d+)$/.exec(where)[1];
    await p.click('.facts a.where');
    await p.waitFor('document.querySelector(".ln.target")');
    const target = await p.eval('document.querySelector(".ln.target").id');
    const text = await p.eval('document.querySelector(".ln.target .tx").textContent');
    check(name + ': the source link lands on line ' + line, target === 'L' + line && text.includes(name),
      target + ': ' + text);
    await p.eval('new Promise(r => setTimeout(r, 100))');
    const seen = await p.eval(targetSeen);
    check(name + ': line ' + line + ' is in sight below the header', seen === true, JSON.stringify(seen));
    if (name === names[0]) {
      // Opened at the line in windows of several sizes, narrow and low.
      const at = await p.eval('location.href');
      for (const [width, height] of [[800, 600], [400, 300], [320, 160], [1280, 90]]) {
        await p.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
        await p.goto('about:blank');
        await p.goto(at);
        await p.waitFor('document.querySelector(".ln.target")');
        await p.eval('new Promise(r => setTimeout(r, 100))');
        const inSight = await p.eval(targetSeen);
        check(name + ': line ' + line + ' is in sight in a window of ' + width + 'x' + height, inSight === true,
          JSON.stringify(inSight));
      }
      await p.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 860, deviceScaleFactor: 1, mobile: false });
      await p.goto(at);
      await p.waitFor('document.querySelector(".ln.target")');
    }
    const linked = await p.eval(`[...document.querySelectorAll('.ln.target a.name')].some(a => a.textContent === ${JSON.stringify(name)})`);
    check(name + ': the name is a link in its source', linked);
    await p.click(`.ln.target a.name[href$="#${encodeURIComponent(name)}"]`);
    await p.waitFor(`location.pathname.endsWith('/index.html') && document.querySelector('.viewname')`);
    check(name + ': the link in the source leads back to the view',
      await p.eval(`decodeURIComponent(location.hash.slice(1))`) !== '');
    await p.eval('history.back()');
    await p.waitFor('document.querySelector(".ln.target")');
    check(name + ': back returns to the source line', true);
  }
  for (const [from, to] of pairs) {
    await p.goto('about:blank');
    await p.goto(index + '#' + encodeURIComponent(from));
    await p.waitFor('document.querySelector("#pathto")');
    await p.eval('document.getElementById("pathto").focus()');
    await p.type(to);
    await p.key('Enter');
    await p.waitFor('document.querySelector(".paths .chain, .paths .missing")', 10000);
    const shown = await p.eval(`[...document.querySelectorAll('.paths .chain')].map(li =>
      [...li.querySelectorAll('.step')].map(s => s.querySelector('.name').textContent +
        (s.querySelector('.usekind.pointer') ? '*' : '')).join(' '))`);
    const want = chainsOf(t02, from, to);
    check('the path finder from ' + from + ' to ' + to + ' gives the ' + want.length + ' chains of T02',
      JSON.stringify(shown) === JSON.stringify(want), JSON.stringify(shown) + ' against ' + JSON.stringify(want));
    if (!want.length) {
      check('no path from ' + from + ' to ' + to + ' is said', await p.eval(
        `document.querySelector('.paths .missing').textContent === fmt(ui().pathNone, ${JSON.stringify(from)}, ${JSON.stringify(to)})`));
    }
    if (shotPath && from === pairs[0][0] && to === pairs[0][1]) await p.screenshot(shotPath.replace(/\.png$/, '-path.png'));
  }
  await p.waitFor('true');
});
