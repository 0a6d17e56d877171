'use strict';
// A site written again under an open page, in a real browser:
//   node site_rewritten.js <site dir> <old name> <new name> <command>...
// The index is opened, the command writes another program's site over
// it, and the old name's view is asked for: the page says that the site
// was rewritten, rather than that the name is not registered.  Once
// reloaded it shows the new site.
const { execFileSync } = require('child_process');
const { check, siteUrl, runChecks } = require('./checks');

const [siteDir, oldName, newName, ...command] = process.argv.slice(2);

runChecks(async function (p) {
  const index = siteUrl(siteDir, 'index.html');
  await p.goto(index);
  await p.waitFor('document.querySelector(".tree, .missing")');
  execFileSync(command[0], command.slice(1), { stdio: ['ignore', 'ignore', 'inherit'] });
  await p.eval(`location.hash = ${JSON.stringify('#' + encodeURIComponent(oldName))}`);
  const said = '(document.querySelector("#app .missing") || {}).textContent';
  check('asked for ' + oldName + ', the page says the site was rewritten',
    await p.waitFor(`(t => t && ${said} === t)(ui().rewritten)`).catch(() => false), await p.eval(said));
  await p.goto(index);
  await p.waitFor('document.querySelector(".tree, .missing")');
  await p.eval(`location.hash = ${JSON.stringify('#' + encodeURIComponent(newName))}`);
  check('reloaded, it shows ' + newName + '\'s view', await p.waitFor(`document.querySelector('.viewname') &&
    document.querySelector('.viewname').textContent.trim().endsWith(${JSON.stringify(newName)})`).catch(() => false));
});
