// Benchmark of the interactive page in headless Chromium: its size, the
// time to its first view, and the time each zoom or pan step takes to draw,
// as the page itself measures them with performance.now().
// Usage: node bench/page_bench.js PAGE.html [--steps PANS] [--at '#range=1&from=A&to=B']
//        [--screenshot OUT.png] [--hover VALUE] [--window WIDTHxHEIGHT] [--chromium PATH]
// --hover puts the pointer on that value (counted from 1) of the first
// panel before the screenshot, so that its lines show.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { findChromium, Browser } = require('../tests/browser/cdp.js');

function readOptions(args) {
  const o = { page: '', steps: 40, at: '', screenshot: '', hover: '', window: '1400x1000', chromium: '' };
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

// The steps a user takes, each a wheel event or a key as a user gives
// them: the wheel zooms in around a point until each value is a column,
// the arrow keys pan `pans` times each way, the wheel zooms out to the
// whole range.  Returns each stage's drawing times.
async function steps(tab, pans) {
  const box = await tab.evaluate(`(() => { const o = document.querySelector('canvas.over');
    o.scrollIntoView({ block: 'center' }); const b = o.getBoundingClientRect(); return { left: b.left, top: b.top }; })()`);
  const panel = async () => (await tab.evaluate('window.ulpxPage.panels()'))[0];
  const p = await panel();
  const x = box.left + p.plotLeft + p.width * 0.37, y = box.top + p.rowsTop + 30;
  const times = async (step, more) => {
    await tab.evaluate('window.ulpxPage.timings.steps.length = 0');
    for (let i = 0; i < 400 && (await more(i)); i++) await step(i);
    return tab.evaluate('window.ulpxPage.timings.steps.slice()');
  };
  const zoomIn = await times(() => tab.wheel(x, y, -240), async () => (await panel()).perPixel > 1 / 20);
  const pan = await times((i) => (i < pans ? tab.key('ArrowRight', 'ArrowRight', 39) : tab.key('ArrowLeft', 'ArrowLeft', 37)),
    async (i) => i < 2 * pans);
  const whole = p.to - p.from;
  const zoomOut = await times(() => tab.wheel(x, y, 240), async () => { const q = await panel(); return q.to - q.from < whole; });
  return { 'zoom in (wheel)': zoomIn, 'pan (arrow keys)': pan, 'zoom out (wheel)': zoomOut };
}

async function hover(tab, index) {
  const box = await tab.evaluate(`(() => { const b = document.querySelector('canvas.over').getBoundingClientRect();
    return { left: b.left, top: b.top }; })()`);
  const p = (await tab.evaluate('window.ulpxPage.panels()'))[0];
  await tab.mouse('mouseMoved', box.left + p.plotLeft + (index + 0.5 - p.from) / p.perPixel, box.top + p.rowsTop + 30);
}

async function main() {
  const o = readOptions(process.argv.slice(2));
  const chromium = findChromium(o.chromium);
  if (!chromium) throw new Error('no chromium: install the Debian package chromium or set ULPX_CHROMIUM');
  const page = path.resolve(o.page);
  console.log(`page: ${page}, ${(fs.statSync(page).size / 1e6).toFixed(2)} MB`);
  const [width, height] = o.window.split('x').map(Number);
  const browser = await Browser.start(chromium, { width, height });
  try {
    const tab = await browser.openTab();
    const started = Date.now();
    await tab.navigate('file://' + page + o.at);
    const wall = Date.now() - started;
    const first = await tab.evaluate('window.ulpxPage.timings.firstView');
    const script = await tab.evaluate('window.ulpxPage.timings.scriptStarted');
    const load = await tab.evaluate(`(() => { const n = performance.getEntriesByType('navigation')[0];
      return { domContentLoaded: n.domContentLoadedEventEnd, load: n.loadEventEnd }; })()`);
    console.log(`first view drawn ${first.toFixed(0)} ms after the navigation started, ` +
      `${(first - script).toFixed(0)} ms of it in the page's script ` +
      `(DOMContentLoaded at ${load.domContentLoaded.toFixed(0)} ms; ${wall} ms as Node saw it)`);
    if (o.screenshot) {
      if (o.hover) await hover(tab, Number(o.hover) - 1);
      await tab.settled();
      fs.writeFileSync(o.screenshot, await tab.screenshot());
      console.log('screenshot: ' + o.screenshot);
    }
    if (o.steps > 0) {
      const stages = await steps(tab, o.steps);
      for (const [stage, times] of Object.entries(stages)) console.log(`${stage}: ${figures(times)}`);
      console.log(`all steps: ${figures(Object.values(stages).flat())}`);
    }
    if (tab.console.length) console.log('console: ' + JSON.stringify(tab.console));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
