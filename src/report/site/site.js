// The pages of a site written by nrxt --html.  They are opened from the
// disk, so every piece of data is a script beside them that hands its
// value over with nrxt.put(key, stamp, value); a page loads the pieces it
// needs by adding script tags, never by reading files.  Every piece of a
// site has the stamp of the run that wrote it.
'use strict';

const nrxt = (function () {
  const store = {};
  const waiting = {};
  let stamp = null;   // the run's whose piece the page met first

  // why is marked as a piece's: a page's own fault is no rewritten site.
  function fail(key, why) {
    why.piece = true;
    const callbacks = waiting[key] || [];
    delete waiting[key];
    for (const cb of callbacks) cb.reject(why);
  }

  // A piece of another run is not taken: the site was written again
  // under the page, and the two do not go together.
  function put(key, pieceStamp, value) {
    if (stamp === null) stamp = pieceStamp;
    if (pieceStamp !== stamp) {
      fail(key, new Error(key + ' is of another run'));
      return;
    }
    store[key] = value;
    const callbacks = waiting[key] || [];
    delete waiting[key];
    for (const cb of callbacks) cb.resolve(value);
  }

  // The piece key, from the script at path (relative to the page).
  function load(key, path) {
    if (key in store) return Promise.resolve(store[key]);
    return new Promise(function (resolve, reject) {
      if (waiting[key]) {
        waiting[key].push({ resolve: resolve, reject: reject });
        return;
      }
      waiting[key] = [{ resolve: resolve, reject: reject }];
      const s = document.createElement('script');
      s.src = path;
      s.onerror = function () { fail(key, new Error('cannot load ' + path)); };
      s.onload = function () { fail(key, new Error(path + ' does not hold ' + key)); };
      document.head.appendChild(s);
    });
  }

  return { put: put, load: load, store: store };
})();

// Small helpers for building the pages.
function el(tag, attrs, ...kids) {
  const e = document.createElement(tag);
  for (const k in attrs || {}) {
    if (k === 'text') e.textContent = attrs[k];
    else if (k === 'cls') e.className = attrs[k];
    else e.setAttribute(k, attrs[k]);
  }
  for (const kid of kids) if (kid != null) e.append(kid);
  return e;
}

// One of nrxt's texts with its %s and %d filled in turn.
function fmt(text, ...args) {
  let i = 0;
  return text.replace(/%[sd]/g, function () { return String(args[i++]); });
}

function escapeHtml(s) {
  return s.replace(/[&<>"]/g, function (c) {
    return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c];
  });
}

function texts() { return nrxt.store.texts; }
function ui() { return texts().ui; }
function mark(kind) { return texts().kindMarks[kind] || ' '; }
function trimmed(s) { return s.replace(/^\s+|\s+$/g, ''); }

// A piece that cannot be had, or that another run wrote: the site was
// written again under the open page (nrxt installs a site only whole, so
// a site of its own lacks no piece).
function siteRewritten(why) {
  if (why && !why.piece) throw why;
  const hits = document.getElementById('hits');
  if (hits) hits.hidden = true;
  const app = document.getElementById('app');
  app.textContent = '';
  app.append(el('p', { cls: 'missing rewritten', role: 'alert', text: ui().rewritten }));
}

// The hash that chooses a name's view file, as nrxt computes it: FNV-1a
// over the name's UTF-8 bytes.
function nameHash(name) {
  let h = 2166136261;
  for (const b of new TextEncoder().encode(name)) h = Math.imul(h ^ b, 16777619) >>> 0;
  return h;
}

function lowerAscii(s) {
  return s.replace(/[A-Z]/g, function (c) { return c.toLowerCase(); });
}

// The last index i with list[i] <= key (0 when none is).
function lastAtMost(list, key) {
  let lo = 0, hi = list.length - 1, found = 0;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] <= key) { found = mid; lo = mid + 1; } else hi = mid - 1;
  }
  return found;
}

// ---- the index page -------------------------------------------------

const site = {
  main: null,
  sourceLines: {},   // file number -> the promise of its lines
};

function nameLink(name, cls) {
  return el('a', { href: '#' + encodeURIComponent(name), cls: cls || 'name', text: name });
}

// The file list comes in shards of filesPerShard files: [path, [names
// defined, by kind]].  A page loads the shards of the files it names
// before it shows them (needFiles), and names them from the store after.
function fileShard(f) { return Math.floor(f / site.main.filesPerShard); }

function fileEntry(f) {
  const list = nrxt.store['f' + fileShard(f)];
  return list && list[f % site.main.filesPerShard];
}

function fileName(f) {
  const e = f >= 0 && fileEntry(f);
  return e ? e[0] : '----';
}

function loadFileShard(k) {
  return loadData('f', k);
}

function needFiles(files) {
  const shards = new Set();
  for (const f of files) if (f >= 0) shards.add(fileShard(f));
  return Promise.all([...shards].map(loadFileShard));
}

// Data file k of a kind, in its folder of perFolder, as nrxt writes it
// (data/<kind>/<k / perFolder>/<name>.js); a list's piece by its record.
function dataPath(kind, k, name) {
  return 'data/' + kind + '/' + Math.floor(k / site.main.perFolder) + '/' + (name === undefined ? k : name) + '.js';
}

function loadData(kind, k) { return nrxt.load(kind + k, dataPath(kind, k)); }
function loadPiece(n) { return nrxt.load('o' + n, dataPath('o', parseInt(n, 10), n)); }

// The N-th source's page and data, in its folder of perFolder sources.
function sourcePath(f, ext) {
  return 'src/' + Math.floor(f / site.main.perFolder) + '/' + f + ext;
}

function sourceLink(f, line) {
  const text = fileName(f) + (f >= 0 ? ':' + line : '');
  if (f < 0) return el('span', { cls: 'where', text: text });
  return el('a', { cls: 'where', href: sourcePath(f, '.html') + '#L' + line, text: text });
}

function loadSource(f) {
  return nrxt.load('s' + f, sourcePath(f, '.js'));
}

// A line of a call tree: [name, kind, flags, number, expansion, file,
// line, comment].
const F_NUMBERED = 1, F_MORE = 2, F_CROSS = 4, F_REPEATED = 8, F_OPENS = 16, F_POINTER = 32;

// A report's mark, with what it means as its tooltip.
function flag(text, meaning) {
  return el('span', { cls: 'flag', text: text, title: meaning });
}

// A tree's lines are siblings, each indented by its level up to
// INDENT_CAP levels, a deeper one with its level as a number: a line
// nested in an element per level slows the browser to a crawl some
// thousands of levels down.
const INDENT_CAP = 30, INDENT_PX = 22;

function treeNode(line, level) {
  const [name, kind, flags, num, at, file, defLine, comment] = line;
  level = level || 0;
  const row = el('div', { cls: 'line' });
  const node = el('div', { cls: 'node', 'data-level': level }, row);
  if (level) node.style.paddingLeft = Math.min(level, INDENT_CAP) * INDENT_PX + 'px';
  if (level > INDENT_CAP) row.append(el('span', { cls: 'depth', text: String(level), title: ui().level }));
  if (flags & F_OPENS) {
    const tog = el('button', { cls: 'tog', 'aria-expanded': 'false', text: '\u25b8' });
    tog.addEventListener('click', function () { toggle(node, tog, at); });
    row.append(tog);
  } else {
    row.append(el('span', { cls: 'tog leaf' }));
  }
  row.append(el('span', { cls: 'num', text: flags & F_NUMBERED ? num : '' }));
  row.append(el('span', { cls: 'mark', text: mark(kind), title: texts().kindNames[kind] || '' }));
  row.append(nameLink(name));
  if (!(flags & F_NUMBERED) && num) row.append(el('span', { cls: 'ref', text: num, title: ui().wordRef }));
  if (flags & F_CROSS) row.append(flag(trimmed(ui().cross), ui().wordCross));
  if (flags & F_REPEATED) row.append(flag(trimmed(ui().repeated), ui().wordRepeat));
  if (flags & F_POINTER) row.append(flag(trimmed(ui().pointer), ui().wordPointer));
  if (flags & F_MORE) row.append(flag(trimmed(ui().more), ui().wordMore));
  if (file >= 0) row.append(sourceLink(file, defLine));
  if (comment) row.append(el('span', { cls: 'comment', text: '// ' + comment }));
  return node;
}

// Unfolds a line: its children come from the tree file that holds its
// expansion, loaded the first time, and go right after it; folded, they
// are hidden with the lines of those of them unfolded.  node.loaded is
// the promise of the children's lines.
function toggle(node, tog, at) {
  const open = tog.getAttribute('aria-expanded') === 'true';
  tog.setAttribute('aria-expanded', String(!open));
  tog.textContent = open ? '\u25b8' : '\u25be';
  if (node.kids) {
    showKids(node, !open);
    return node.loaded;
  }
  node.kids = [];
  const shard = lastAtMost(site.main.treeShards, at);
  node.loaded = loadData('t', shard).then(function (lines) {
    const shown = lines[String(at)] || [];
    return needFiles(shown.map(function (l) { return l[5]; })).then(function () {
      const level = Number(node.getAttribute('data-level')) + 1;
      const kids = document.createDocumentFragment();
      for (const line of shown) {
        const kid = treeNode(line, level);
        node.kids.push(kid);
        kids.append(kid);
      }
      node.after(kids);
      if (tog.getAttribute('aria-expanded') !== 'true') showKids(node, false);
    });
  }).catch(siteRewritten);
  return node.loaded;
}

function showKids(node, show) {
  for (const kid of node.kids) {
    kid.hidden = !show;
    const tog = kid.querySelector('.tog');
    if (kid.kids && tog.getAttribute('aria-expanded') === 'true') showKids(kid, show);
  }
}

function showHome(app) {
  const main = site.main;
  document.title = 'nrxt: ' + ui().title;
  const asked = shownRoute;
  const roots = [];
  for (const g of main.groups) for (const r of g.roots) if (r.line) roots.push(r.line[5]);
  return needFiles(roots).then(function () {
    if (asked !== shownRoute) return;
    app.append(el('h1', { text: ui().trees }));
    app.append(el('p', { cls: 'summary', text: fmt(ui().summary, main.files, main.names) }));
    for (const g of main.groups) {
      const box = el('section', { cls: 'group' });
      box.append(el('h2', { text: ui().group + ' ' + g.n + (g.title ? '  ' + g.title : '') }));
      for (const r of g.roots) {
        if (r.line) box.append(el('div', { cls: 'tree' }, treeNode(r.line)));
        else if (r.missing) box.append(el('p', { cls: 'missing', text: fmt(ui().missing, r.name) }));
      }
      app.append(box);
    }
    app.append(legend());
    app.append(fileList());
  }, siteRewritten);
}

// Every mark the pages use, with its words in the run's language.
function legend() {
  const box = el('section', { cls: 'legend' });
  box.append(el('h2', { text: ui().legend }));
  const table = function (title, rows) {
    const dl = el('dl', { cls: 'facts' });
    for (const [term, meaning] of rows) {
      const dt = typeof term === 'string' ? el('dt', { cls: 'term', text: term }) : el('dt', { cls: 'term' }, term);
      dl.append(dt, el('dd', { text: meaning }));
    }
    return el('div', { cls: 'legendpart' }, el('h3', { text: title }), dl);
  };
  const kinds = [];
  for (let k = 1; k < texts().kindMarks.length; k++) kinds.push([trimmed(mark(k)), texts().kindNames[k]]);
  box.append(table(ui().legendKinds, kinds));
  const lead = texts().parentLead, child = texts().childLead;
  box.append(table(ui().legendMarks, [
    [trimmed(ui().cross), ui().wordCross],
    [trimmed(ui().repeated), ui().wordRepeat],
    [trimmed(ui().more), ui().wordMore],
    ['\u2192 1.0002', ui().wordRef],
    [trimmed(ui().crossRel), ui().wordCross],
    [lead[1], ui().parents + ', ' + ui().wordSame],
    [lead[0], ui().parents + ', ' + ui().wordOther],
    [child[0][1], ui().children + ', ' + ui().wordSame],
    [child[0][0], ui().children + ', ' + ui().wordOther],
    [trimmed(ui().childMark1), ui().wordOwn],
    [trimmed(ui().childMark2), ui().wordBack],
  ].concat(ui().named ? [[trimmed(ui().named), ui().wordNamed]] : [],
    ui().pointer ? [[trimmed(ui().pointer), ui().wordPointer], [dashSample(), ui().wordDashed]] : [])));
  return box;
}

// The program's files, each a link to its page with its names by kind;
// PAGE at a time, as the shards come.
function fileList() {
  const total = site.main.files;
  const box = el('section', { cls: 'list files' });
  box.append(el('h2', { text: ui().files + ' (' + total + ')' }));
  const list = el('ul');
  box.append(list);
  const more = el('button', { cls: 'more' });
  let shown = 0;
  const page = function () {
    const upTo = Math.min(total, shown + PAGE);
    const wanted = [];
    for (let f = shown; f < upTo; f++) wanted.push(f);
    return needFiles(wanted).then(function () {
      for (; shown < upTo; shown++) list.append(fileRow(shown));
      if (shown === total) more.remove();
      else more.textContent = fmt(ui().showMore, Math.min(PAGE, total - shown), total);
    });
  };
  more.addEventListener('click', function () {
    more.disabled = true;
    page().then(function () { more.disabled = false; }, siteRewritten);
  });
  box.append(more);
  page().catch(siteRewritten);
  return box;
}

function fileRow(f) {
  const counts = fileEntry(f)[1];
  const row = el('li', { cls: 'file' }, el('a', { cls: 'where', href: sourcePath(f, '.html'), text: fileName(f) }));
  const tally = el('span', { cls: 'counts' });
  // A column a kind, blank where the file defines none of it.
  for (let k = 1; k < counts.length; k++) {
    const n = counts[k];
    tally.append(n ? el('span', { cls: 'count', title: texts().kindNames[k] }, el('span', { cls: 'mark', text: trimmed(mark(k)) }), ' ' + n)
      : el('span', { cls: 'count' }));
  }
  row.append(tally);
  return row;
}

// ---- a name's view --------------------------------------------------

function viewOf(name) {
  const shard = nameHash(name) % site.main.views;
  return loadData('v', shard).then(function (pairs) {
    const hit = pairs.find(function (p) { return p[0] === name; });
    return hit ? hit[1] : null;
  });
}

// The files a view names, its own lists' (not the pieces').
function viewFiles(v) {
  const files = [v.f];
  for (const d of v.d || []) files.push(d[0]);
  for (const e of v.p) files.push(e[2]);
  for (const e of v.ch) files.push(e[2]);
  for (const e of v.u) files.push(e[1]);
  return files;
}

// Rows made at a click each: a million rows made at once keep the
// browser busy for over a minute.
const PAGE = 1000;

// A list of the view.  Its first entries come with the view, the rest in
// pieces of their own, loaded as a button asks for the next PAGE rows.
function cutList(title, entries, total, pieces, row, fileOf) {
  total = total || entries.length;
  const box = el('section', { cls: 'list' });
  box.append(el('h2', { text: title + ' (' + total + ')' }));
  const list = el('ul');
  box.append(list);
  if (!entries.length) list.append(el('li', { cls: 'none', text: ui().none }));
  for (const e of entries) list.append(row(e));
  if (!pieces || !pieces.length) return box;
  // The piece at hand, its next entry, and the next piece to load.
  let part = [], at = 0, next = 0, shown = entries.length;
  const page = function (left) {
    for (; left > 0 && at < part.length; left--, shown++) list.append(row(part[at++]));
    if (!left || next === pieces.length) return Promise.resolve();
    const n = pieces[next++];
    return loadPiece(n).then(function (loaded) {
      return needFiles(loaded.map(fileOf)).then(function () {
        part = loaded;
        at = 0;
        return page(left);
      });
    });
  };
  const more = el('button', { cls: 'more' });
  const label = function () { more.textContent = fmt(ui().showMore, Math.min(PAGE, total - shown), total); };
  more.addEventListener('click', function () {
    more.disabled = true;
    page(PAGE).then(function () {
      if (at === part.length && next === pieces.length) more.remove();
      label();
      more.disabled = false;
    }, siteRewritten);
  });
  label();
  box.append(more);
  return box;
}

// A stretch of the picture's dashed edge, for the legend.
function dashSample() {
  const root = svg('svg', { width: 40, height: 10, 'class': 'dashsample', role: 'img', 'aria-label': ui().wordDashed });
  root.append(svg('path', { d: 'M2,5 L38,5', 'class': 'edge pointer' }));
  return root;
}

// [name, kind, file, line, same file, used from another file, child mark].
// The lead in plain words (the file it is in, whether the child is used
// from here only or uses this name in turn); the report's lead is its
// tooltip.
// With --real the entry ends with how the uses go (e[namedAt]): 1 when
// they only name the name, 2 when the call goes through a pointer.
const USE_NAMED = 1, USE_POINTER = 2;

function relationRow(lead, namedAt) {
  return function (e) {
    const use = e[namedAt] === undefined ? null
      : e[namedAt] === USE_POINTER ? el('span', { cls: 'usekind pointer', text: ui().wordPointer, title: trimmed(ui().pointer) })
      : e[namedAt] === USE_NAMED ? el('span', { cls: 'usekind named', text: ui().wordNamed, title: trimmed(ui().named) })
      : el('span', { cls: 'usekind', text: ui().wordCalls });
    const words = [e[4] ? ui().wordSame : ui().wordOther];
    const childMark = namedAt === 7 ? e[6] : 0;
    if (childMark & 1) words.push(ui().wordOwn);
    if (childMark & 2) words.push(ui().wordBack);
    return el('li', { cls: 'rel' },
      el('span', { cls: 'lead', text: words.join(', '), title: lead(e) }),
      el('span', { cls: 'mark', text: mark(e[1]), title: texts().kindNames[e[1]] || '' }),
      nameLink(e[0]),
      e[5] ? flag(ui().wordCross, trimmed(ui().crossRel)) : null,
      use,
      sourceLink(e[2], e[3]));
  };
}

// [user, file, line]; the line's text comes from the source's file.
function useRow(e) {
  const text = el('code', { cls: 'text' });
  const row = el('li', { cls: 'use' }, sourceLink(e[1], e[2]),
    e[0] ? nameLink(e[0]) : el('span', { cls: 'name' }), text);
  // [user, file, line, 1 when the use only names the name (--real)]
  if (e[3]) row.insertBefore(el('span', { cls: 'flag', text: trimmed(ui().named) }), text);
  if (e[1] >= 0) {
    linesOf(e[1]).then(function (lines) { text.textContent = trimmed(lines[e[2] - 1] || ''); }, siteRewritten);
  }
  return row;
}

// Split once for all the rows of the file: a source may have a million
// lines.
function linesOf(f) {
  if (!site.sourceLines[f]) {
    site.sourceLines[f] = loadSource(f).then(function (src) { return src.text.split('\n'); });
  }
  return site.sourceLines[f];
}

// The picture: the callers on the left, the name, the callees on the
// right, each a link to its view; a call through a pointer dashed.
const SVG = 'http://www.w3.org/2000/svg';
const PICTURE_SIDE = 12;

function svg(tag, attrs) {
  const e = document.createElementNS(SVG, tag);
  for (const k in attrs) e.setAttribute(k, attrs[k]);
  return e;
}

function picture(name, v) {
  const left = v.p.slice(0, PICTURE_SIDE), right = v.ch.slice(0, PICTURE_SIDE);
  const leftMore = (v.pn || v.p.length) - left.length, rightMore = (v.chn || v.ch.length) - right.length;
  const charW = 7.4, boxH = 22, gap = 8, pad = 10;
  const width = function (list) {
    return list.reduce(function (w, e) { return Math.max(w, e[0].length * charW + 34); }, 60);
  };
  const lw = width(left), cw = width([[name]]), rw = width(right);
  const rows = Math.max(left.length + (leftMore > 0), right.length + (rightMore > 0), 1);
  const height = rows * (boxH + gap) + pad * 2;
  const colGap = 70;
  const total = pad * 2 + lw + cw + rw + colGap * 2;
  const root = svg('svg', { width: total, height: height, viewBox: '0 0 ' + total + ' ' + height,
    role: 'img', 'class': 'picture' });
  const cx = pad + lw + colGap, cy = height / 2 - boxH / 2;
  const box = function (x, y, w, entryName, kind, cls) {
    const a = svg('a', { href: '#' + encodeURIComponent(entryName) });
    a.append(svg('rect', { x: x, y: y, width: w, height: boxH, rx: 4, 'class': 'box k' + kind + (cls || '') }));
    const t = svg('text', { x: x + 8, y: y + 15 });
    t.textContent = mark(kind) + ' ' + entryName;
    a.append(t);
    root.append(a);
  };
  const edge = function (x1, y1, x2, y2, pointer) {
    const mx = (x1 + x2) / 2;
    root.append(svg('path', { d: 'M' + x1 + ',' + y1 + ' C' + mx + ',' + y1 + ' ' + mx + ',' + y2 + ' ' + x2 + ',' + y2,
      'class': pointer ? 'edge pointer' : 'edge' }));
  };
  // useAt: where an entry tells how its uses go (relationRow's namedAt).
  const column = function (list, more, x, w, toCentre, useAt) {
    const n = list.length + (more > 0);
    const top = height / 2 - (n * (boxH + gap) - gap) / 2;
    list.forEach(function (e, i) {
      const y = top + i * (boxH + gap);
      const pointer = e[useAt] === USE_POINTER;
      if (toCentre) edge(x + w, y + boxH / 2, cx, cy + boxH / 2, pointer);
      else edge(cx + cw, cy + boxH / 2, x, y + boxH / 2, pointer);
      box(x, y, w, e[0], e[1]);
    });
    if (more > 0) {
      const t = svg('text', { x: x + 8, y: top + list.length * (boxH + gap) + 15, 'class': 'moretext' });
      t.textContent = '+' + more;
      root.append(t);
    }
  };
  column(left, leftMore, pad, lw, true, 6);
  column(right, rightMore, cx + cw + colGap, rw, false, 7);
  box(cx, cy, cw, name, v.k, ' centre');
  return root;
}

// The page being shown: a view that loads after the user went on is not
// shown.
let shownRoute = 0;

function showView(app, name) {
  document.title = name + ' - nrxt';
  app.append(el('p', { cls: 'loading', text: ui().loading }));
  const asked = shownRoute;
  return viewOf(name).then(function (v) {
    if (asked !== shownRoute) return;
    if (!v) {
      app.textContent = '';
      app.append(el('p', { cls: 'missing', text: fmt(ui().notFound, name) }));
      return;
    }
    return needFiles(viewFiles(v)).then(function () {
      if (asked === shownRoute) showViewOf(app, name, v);
    });
  }).catch(siteRewritten);
}

function showViewOf(app, name, v) {
  app.textContent = '';
  app.append(el('h1', { cls: 'viewname' }, el('span', { cls: 'mark', text: mark(v.k) }), ' ' + name));
  const facts = el('dl', { cls: 'facts' });
  const fact = function (term, ...value) { facts.append(el('dt', { text: term }), el('dd', {}, ...value)); };
  fact(ui().kind, texts().kindNames[v.k] || '');
  fact(ui().number, v.n || '-');
  fact(ui().defined, sourceLink(v.f, v.l), v.x ? flag(ui().wordCross, ui().otherFile) : null);
  if (v.c) fact(ui().comment, v.c);
  if (v.d) {
    const list = el('span', { cls: 'repeats' });
    for (const [f, l] of v.d) list.append(sourceLink(f, l), ' ');
    fact(ui().repeats, list);
  }
  app.append(facts);
  app.append(pathFinder(name));
  app.append(el('section', { cls: 'pic' }, el('h2', { text: ui().picture }), picture(name, v)));
  const lead = texts().parentLead, childLead = texts().childLead;
  const relFile = function (e) { return e[2]; };
  app.append(cutList(ui().parents, v.p, v.pn, v.pm, relationRow(function (e) { return lead[e[4]]; }, 6), relFile));
  app.append(cutList(ui().children, v.ch, v.chn, v.chm, relationRow(function (e) { return childLead[e[6]][e[4]]; }, 7), relFile));
  app.append(cutList(ui().uses, v.u, v.un, v.um, useRow, function (e) { return e[1]; }));
}

// ---- the path finder ------------------------------------------------

// How a name reaches another, found as --path finds it, from the views:
// the distance of every name to the second, by the names that use it,
// level by level from it; then the chains from the first, a child at a
// time in T02's order, each step kept only while the second is within
// reach of the length sought.  Chains of the least length come first,
// then of one more, up to PATH_SLACK more, until PATH_CHAINS are found.
// A step through a pointer is taken as --path takes it, and marked.
const PATH_CHAINS = 5, PATH_SLACK = 2;
// What one question may look at: view files loaded (of about 128 KB
// each) and steps of the chains' search, so that a question on a program
// of a million names is answered in seconds, if only with "not found
// among the names looked at".
const PATH_VIEW_FILES = 200, PATH_STEPS = 200000;

function viewFilesLoaded() {
  return Object.keys(nrxt.store).filter(function (k) { return /^v\d+$/.test(k); }).length;
}

// A list of a view (p or ch) whole, its pieces loaded.
async function wholeList(v, key) {
  let list = v[key];
  for (const n of v[key + 'm'] || []) list = list.concat(await loadPiece(n));
  return list;
}

async function findPaths(from, to) {
  const views = new Map();
  const view = async function (name) {
    if (!views.has(name)) views.set(name, await viewOf(name));
    return views.get(name);
  };
  for (const end of [from, to]) if (!(await view(end))) return { missing: end };
  const dist = new Map([[to, 0]]);
  const before = viewFilesLoaded();
  let level = [to], known = 0, cut = false;
  for (;;) {
    const shortest = dist.has(from) ? dist.get(from) : -1;
    if (!level.length || (shortest >= 0 && known >= shortest + PATH_SLACK)) break;
    if (viewFilesLoaded() - before > PATH_VIEW_FILES) { cut = true; break; }
    const next = [];
    for (const v of await Promise.all(level.map(view))) {
      if (!v) continue;
      for (const e of await wholeList(v, 'p')) {
        if (!dist.has(e[0])) { dist.set(e[0], known + 1); next.push(e[0]); }
      }
    }
    level = next;
    known++;
  }
  const shortest = dist.has(from) ? dist.get(from) : -1;
  const found = [], chain = [], on = new Set();
  let steps = 0;
  // chain: [name, reached through a pointer].
  const walk = async function (name, pointer, k, len) {
    chain.push([name, pointer]);
    if (name === to) {
      if (k === len) found.push(chain.slice());
    } else {
      on.add(name);
      const v = await view(name);
      for (const e of v ? await wholeList(v, 'ch') : []) {
        if (found.length >= PATH_CHAINS || steps >= PATH_STEPS) break;
        if (on.has(e[0])) continue;
        steps++;
        const d = dist.get(e[0]);
        if (d !== undefined && k + 1 + d <= len) await walk(e[0], e[7] === USE_POINTER, k + 1, len);
      }
      on.delete(name);
    }
    chain.pop();
  };
  // Cut short, the distances are whole only up to known.
  const longest = cut ? Math.min(shortest + PATH_SLACK, known + 1) : shortest + PATH_SLACK;
  for (let len = shortest; shortest >= 0 && len <= longest && found.length < PATH_CHAINS; len++) await walk(from, false, 0, len);
  const named = found.map(function (c) {
    return c.map(function (s) { const v = views.get(s[0]); return [s[0], v.k, v.f, v.l, s[1]]; });
  });
  return { chains: named, looked: dist.size, cut: cut };
}

function showPaths(out, from, to, answer) {
  out.textContent = '';
  if (answer.missing) {
    out.append(el('p', { cls: 'missing', text: fmt(ui().notFound, answer.missing) }));
    return;
  }
  if (!answer.chains.length) {
    out.append(el('p', { cls: 'missing', text: answer.cut ? fmt(ui().pathLimit, from, to, answer.looked) : fmt(ui().pathNone, from, to) }));
    return;
  }
  out.append(el('h3', { text: fmt(ui().pathFound, from, to) }));
  const list = el('ol', { cls: 'chains' });
  for (const c of answer.chains) {
    const li = el('li', { cls: 'chain' });
    c.forEach(function (step, i) {
      if (i) li.append(el('span', { cls: 'arrow', text: ' \u2192 ' }));
      li.append(el('span', { cls: 'step' }, el('span', { cls: 'mark', text: mark(step[1]) }), nameLink(step[0]),
        step[4] ? el('span', { cls: 'usekind pointer', text: trimmed(ui().pointer), title: ui().wordPointer }) : null,
        step[2] >= 0 ? sourceLink(step[2], step[3]) : null));
    });
    list.append(li);
  }
  out.append(list);
}

// The path finder of a view: the name to reach, typed, and the answer
// below.
function pathFinder(name) {
  const input = el('input', { id: 'pathto', type: 'search', autocomplete: 'off', spellcheck: 'false',
    placeholder: ui().pathAsk, 'aria-label': ui().pathAsk });
  const go = el('button', { cls: 'more', text: ui().path });
  const out = el('div', { cls: 'paths', 'aria-live': 'polite' });
  let asked = 0;
  const ask = function () {
    const to = input.value.trim();
    if (!to) return;
    const mine = ++asked;
    out.textContent = '';
    out.append(el('p', { cls: 'loading', text: ui().loading }));
    findPaths(name, to).then(function (answer) {
      const files = [];
      for (const c of answer.chains || []) for (const s of c) files.push(s[2]);
      return needFiles(files).then(function () { if (mine === asked) showPaths(out, name, to, answer); });
    }).catch(siteRewritten);
  };
  go.addEventListener('click', ask);
  input.addEventListener('keydown', function (ev) { if (ev.key === 'Enter') ask(); });
  return el('section', { cls: 'pathfind' }, el('h2', { text: ui().path }), el('div', { cls: 'pathask' }, input, go), out);
}

// ---- the search box -------------------------------------------------

const HITS = 50;
const search = { asked: 0, chosen: -1 };

function namesFrom(shard, key, hits) {
  return loadData('n', shard).then(function (list) {
    for (const e of list) {
      const lower = lowerAscii(e[0]);
      if (lower.startsWith(key)) hits.push(e);
      else if (lower > key) return true;   // past the names that start so
      if (hits.length >= HITS) return true;
    }
    return false;
  });
}

function findNames(text) {
  const key = lowerAscii(text);
  const shards = site.main.nameShards;
  const hits = [];
  let shard = lastAtMost(shards, key);
  const step = function () {
    return namesFrom(shard, key, hits).then(function (done) {
      shard++;
      if (!done && shard < shards.length) return step();
      return hits;
    });
  };
  return shards.length ? step() : Promise.resolve(hits);
}

function showHits(hits, text) {
  const box = document.getElementById('hits');
  box.textContent = '';
  search.chosen = hits.length ? 0 : -1;
  box.hidden = !text;
  if (!hits.length) {
    box.append(el('li', { cls: 'none', text: ui().noMatch }));
    return;
  }
  hits.forEach(function (e, i) {
    const a = nameLink(e[0]);
    a.prepend(el('span', { cls: 'mark', text: mark(e[1]) + ' ' }));
    const li = el('li', { role: 'option', cls: i === 0 ? 'chosen' : '' }, a);
    a.addEventListener('click', function () { closeHits(); });
    box.append(li);
  });
}

function closeHits() {
  const box = document.getElementById('hits');
  box.hidden = true;
}

function choose(step) {
  const items = document.querySelectorAll('#hits li[role=option]');
  if (!items.length) return;
  search.chosen = (search.chosen + step + items.length) % items.length;
  items.forEach(function (li, i) { li.classList.toggle('chosen', i === search.chosen); });
  items[search.chosen].scrollIntoView({ block: 'nearest' });
}

function startSearch() {
  const q = document.getElementById('q');
  q.placeholder = ui().search;
  q.setAttribute('aria-label', ui().search);
  q.addEventListener('input', function () {
    const text = q.value.trim();
    const asked = ++search.asked;
    if (!text) { closeHits(); return; }
    findNames(text).then(function (hits) {
      if (asked === search.asked) showHits(hits, text);
    }, siteRewritten);
  });
  q.addEventListener('keydown', function (ev) {
    if (ev.key === 'ArrowDown') { choose(1); ev.preventDefault(); }
    else if (ev.key === 'ArrowUp') { choose(-1); ev.preventDefault(); }
    else if (ev.key === 'Escape') { q.value = ''; closeHits(); }
    else if (ev.key === 'Enter') {
      const items = document.querySelectorAll('#hits li[role=option] a');
      if (items.length && search.chosen >= 0) {
        location.hash = items[search.chosen].getAttribute('href');
        closeHits();
      }
    }
  });
  document.addEventListener('keydown', function (ev) {
    const typing = document.activeElement && document.activeElement.tagName === 'INPUT';
    if (ev.key === '/' && !typing) { q.focus(); ev.preventDefault(); }
  });
}

// ---- pages ----------------------------------------------------------

// The name in the address.  A % that starts no escape (typed by hand, or
// cut short) stands for itself: decodeURIComponent would throw, and the
// page stay blank.
function addressName() {
  const typed = location.hash.slice(1);
  try {
    return decodeURIComponent(typed);
  } catch (e) {
    return typed;
  }
}

function route() {
  shownRoute++;
  const app = document.getElementById('app');
  app.textContent = '';
  const name = addressName();
  window.scrollTo(0, 0);
  if (!name) showHome(app);
  else showView(app, name);
}

function startIndex() {
  site.main = nrxt.store.main;
  document.documentElement.lang = texts().lang;
  if (!site.main) {   // written again between the page's first two pieces
    siteRewritten();
    return;
  }
  document.getElementById('home').title = ui().home;
  startSearch();
  window.addEventListener('hashchange', route);
  route();
  document.getElementById('q').focus();
}

// ---- a source page -------------------------------------------------

// A source: its lines numbered, each with its anchor, and the names the
// run registered linked to their views.  A file of more than WHOLE lines
// is shown BLOCK lines at a time around the line asked for, with a button
// for the lines before them and one for those after: a million lines made
// into elements at once keep the browser busy for over a minute.
const BLOCK = 1000, WHOLE = 10000;
const source = {
  lines: [], known: null,
  from: 0, to: 0,       // the lines shown, from 0, to not shown
  opens: [false],       // whether line k * BLOCK starts inside a comment
  code: null, before: null, after: null,
};

// The pieces of a line of C the page tells apart: a comment's start, a
// string or character constant, a name, a lone /, and runs of anything
// else (a number with its letters, so that 0x1F holds no name).
const C_PIECE = /\/\*|\/\/|"(?:\\.|[^"\\])*"?|'(?:\\.|[^'\\])*'?|[A-Za-z_$][\w$]*|(?:\d[\w$]*|[^\/"'\w$])+|\//y;

// A line of C as HTML, its comments and strings marked and the known
// names linked.  open tells whether it starts inside a comment; the
// result's open whether the next line does.  Without known only that is
// worked out.
function cLine(text, open, known) {
  // Only a / starts or ends a comment.
  if (!known && text.indexOf('/') < 0) return { html: '', open: open };
  const out = [];
  const n = text.length;
  let i = 0;
  // A comment from i, its /* before at: up to its */, or the line's end.
  const comment = function (at) {
    const end = text.indexOf('*/', at);
    open = end < 0;
    const to = open ? n : end + 2;
    if (known) out.push('<span class="cm">' + escapeHtml(text.slice(i, to)) + '</span>');
    i = to;
  };
  if (open) comment(0);
  while (i < n) {
    C_PIECE.lastIndex = i;
    const piece = C_PIECE.exec(text)[0];
    if (piece === '/*') { comment(i + 2); continue; }
    if (piece === '//') {
      if (known) out.push('<span class="cm">' + escapeHtml(text.slice(i)) + '</span>');
      break;
    }
    if (known) {
      if (piece[0] === '"' || piece[0] === "'") out.push('<span class="st">' + escapeHtml(piece) + '</span>');
      else if (known.has(piece)) out.push('<a class="name" href="../../index.html#' + encodeURIComponent(piece) + '">' + piece + '</a>');
      else out.push(escapeHtml(piece));
    }
    i += piece.length;
  }
  return { html: out.join(''), open: open };
}

// Whether line i (from 0) starts inside a comment, worked out from the
// last block start known before it; the block starts met on the way are
// kept.
function opensAt(i) {
  const opens = source.opens;
  const k = Math.min(Math.floor(i / BLOCK), opens.length - 1);
  let open = opens[k];
  for (let l = k * BLOCK; l < i; l++) {
    open = cLine(source.lines[l], open, null).open;
    if ((l + 1) % BLOCK === 0 && opens.length === (l + 1) / BLOCK) opens.push(open);
  }
  return open;
}

function linesHtml(from, to) {
  const out = [];
  let open = opensAt(from);
  for (let i = from; i < to; i++) {
    const line = cLine(source.lines[i], open, source.known);
    const no = i + 1;
    out.push('<div class="ln" id="L' + no + '"><a class="no" href="#L' + no + '">' + no + '</a><span class="tx">' +
      line.html + '</span></div>');
    open = line.open;
  }
  return out.join('');
}

function lineButtons() {
  const n = source.lines.length;
  source.before.hidden = source.from === 0;
  source.before.textContent = fmt(ui().lines, Math.max(1, source.from - BLOCK + 1), source.from);
  source.after.hidden = source.to === n;
  source.after.textContent = fmt(ui().lines, source.to + 1, Math.min(n, source.to + BLOCK));
}

// The lines shown: the whole file, or a block around line no (from 1).
function showLinesAround(no) {
  const n = source.lines.length;
  source.from = n <= WHOLE ? 0 : Math.max(0, Math.min(n - BLOCK, no - 1 - BLOCK / 2));
  source.to = n <= WHOLE ? n : Math.min(n, source.from + BLOCK);
  source.code.innerHTML = linesHtml(source.from, source.to);
  lineButtons();
}

// BLOCK lines more before those shown, the page kept where it stood, or
// after them.
function moreLines(before) {
  const code = source.code;
  if (before) {
    const first = code.firstElementChild, top = first.getBoundingClientRect().top;
    const from = Math.max(0, source.from - BLOCK);
    code.insertAdjacentHTML('afterbegin', linesHtml(from, source.from));
    source.from = from;
    window.scrollBy(0, first.getBoundingClientRect().top - top);
  } else {
    const to = Math.min(source.lines.length, source.to + BLOCK);
    code.insertAdjacentHTML('beforeend', linesHtml(source.to, to));
    source.to = to;
  }
  lineButtons();
}

function markTarget() {
  for (const old of document.querySelectorAll('.ln.target')) old.classList.remove('target');
  const asked = /^L(\d+)$/.exec(location.hash.slice(1));
  const no = asked ? Number(asked[1]) : 0;
  if (no < 1 || no > source.lines.length) {
    if (!source.to) showLinesAround(1);
    return;
  }
  if (no <= source.from || no > source.to) showLinesAround(no);
  const line = document.getElementById('L' + no);
  line.classList.add('target');
  line.scrollIntoView({ block: 'start' });
}

function startSource() {
  const f = document.body.getAttribute('data-file');
  const src = nrxt.store['s' + f];
  document.documentElement.lang = texts().lang;
  if (!src) {
    siteRewritten();
    return;
  }
  const app = document.getElementById('app');
  const header = el('header', {},
    el('a', { id: 'home', href: '../../index.html', text: 'nrxt', title: ui().home }),
    el('span', { cls: 'path', text: src.path }));
  app.append(header);
  const keepHead = function () {
    document.documentElement.style.setProperty('--head', Math.ceil(header.getBoundingClientRect().height) + 'px');
  };
  keepHead();
  window.addEventListener('resize', keepHead);
  source.lines = src.text.split('\n');
  // The end of the last line begins no line of its own.
  if (source.lines.length > 1 && source.lines[source.lines.length - 1] === '') source.lines.pop();
  source.known = new Set(src.names);
  source.before = el('button', { cls: 'more lines' });
  source.after = el('button', { cls: 'more lines' });
  source.before.addEventListener('click', function () { moreLines(true); });
  source.after.addEventListener('click', function () { moreLines(false); });
  source.code = el('pre', { cls: 'code' });
  app.append(source.before, source.code, source.after);
  window.addEventListener('hashchange', markTarget);
  markTarget();
}

document.addEventListener('DOMContentLoaded', function () {
  if (document.body.classList.contains('source')) startSource();
  else startIndex();
});
