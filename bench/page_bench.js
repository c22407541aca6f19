// Benchmark of the interactive page in headless Chromium: its size, the
// time to its first view, and the time each zoom or pan step takes to draw,
// as the page itself measures them with performance.now().
// Usage: node bench/page_bench.js PAGE.html [--steps N] [--at '#range=1&from=A&to=B']
//        [--screenshot OUT.png] [--chromium PATH]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { findChromium, Browser } = require('../tests/browser/cdp.js');

function readOptions(args) {
  const o = { page: '', steps: 200, at: '', screenshot: '', chromium: '' };
  for (let i = 0; i < args.length; i++) {
    if (args[i].startsWith('--')) o[args[i].slice(2)] = args[++i];
    else o.page = args[i];
  }
  if (!o.page) throw new Error('usage: node bench/page_bench.js PAGE.html [--steps N] [--at HASH] [--screenshot OUT.png]');
  o.steps = Number(o.steps);
  return o;
}

function quantile(sorted, q) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
}

function figures(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const f = (x) => x.toFixed(2);
  return `median ${f(quantile(sorted, 0.5))} ms, 95th percentile ${f(quantile(sorted, 0.95))} ms, ` +
    `longest ${f(sorted[sorted.length - 1])} ms over ${sorted.length} steps`;
}

// Zooms in from the whole range around the plot's middle until each value
// is its own column, pans both ways, and zooms back out: each a wheel
// event or a key, as a user gives them.
async function steps(tab, count) {
  const box = await tab.evaluate(`(() => { const o = document.querySelector('canvas.over');
    o.scrollIntoView({ block: 'center' }); const b = o.getBoundingClientRect(); return { left: b.left, top: b.top }; })()`);
  const p = (await tab.evaluate('window.ulpxPage.panels()'))[0];
  const x = box.left + p.plotLeft + p.width * 0.37, y = box.top + p.rowsTop + 30;
  await tab.evaluate('window.ulpxPage.timings.steps.length = 0');
  for (let i = 0; i < count; i++) {
    const phase = Math.floor(4 * i / count);
    if (phase === 0) await tab.wheel(x, y, -240);
    else if (phase === 1) await tab.key('ArrowRight', 'ArrowRight', 39);
    else if (phase === 2) await tab.key('ArrowLeft', 'ArrowLeft', 37);
    else await tab.wheel(x, y, 240);
  }
  return tab.evaluate('window.ulpxPage.timings.steps.slice()');
}

async function main() {
  const o = readOptions(process.argv.slice(2));
  const chromium = findChromium(o.chromium);
  if (!chromium) throw new Error('no chromium: install the Debian package chromium or set ULPX_CHROMIUM');
  const page = path.resolve(o.page);
  console.log(`page: ${page}, ${(fs.statSync(page).size / 1e6).toFixed(2)} MB`);
  const browser = await Browser.start(chromium);
  try {
    const tab = await browser.openTab();
    const started = Date.now();
    await tab.navigate('file://' + page + o.at);
    const wall = Date.now() - started;
    const first = await tab.evaluate('window.ulpxPage.timings.firstView');
    const load = await tab.evaluate(`(() => { const n = performance.getEntriesByType('navigation')[0];
      return { domContentLoaded: n.domContentLoadedEventEnd, load: n.loadEventEnd }; })()`);
    console.log(`first view drawn ${first.toFixed(0)} ms after the navigation started ` +
      `(DOMContentLoaded at ${load.domContentLoaded.toFixed(0)} ms; ${wall} ms as Node saw it)`);
    if (o.screenshot) {
      await tab.settled();
      fs.writeFileSync(o.screenshot, await tab.screenshot());
      console.log('screenshot: ' + o.screenshot);
    }
    if (o.steps > 0) console.log('zoom and pan steps: ' + figures(await steps(tab, o.steps)));
    if (tab.console.length) console.log('console: ' + JSON.stringify(tab.console));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
