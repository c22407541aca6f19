// The interactive page in a real browser: headless Chromium opens pages
// made by ulpexplore-plot --html from the golden files and from a fresh
// sweep across a binade edge, and the test zooms, hovers, goes to typed
// values, reloads from the address and looks at the screenshots.
// Usage: node page_test.js --plot PLOT --explore EXPLORE --small-page SMALL_BUDGET_PAGE
//            --golden DIR --work DIR [--chromium PATH]
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { findChromium, Browser, readPng } = require('./cdp.js');

const options = readOptions(process.argv.slice(2));
const failures = [];
let checks = 0;

function readOptions(args) {
  const o = {};
  for (let i = 0; i + 1 < args.length; i += 2) o[args[i].replace(/^--/, '')] = args[i + 1];
  for (const needed of ['plot', 'explore', 'small-page', 'golden', 'work'])
    if (!o[needed]) throw new Error('missing --' + needed);
  for (const given of ['plot', 'explore', 'small-page', 'golden', 'work']) o[given] = path.resolve(o[given]);
  return o;
}

function check(condition, message) {
  checks++;
  if (!condition) {
    failures.push(message);
    console.log('FAILED: ' + message);
  }
  return condition;
}

// ---- The files' own view of themselves ----------------------------------

// Each value block by its first line: the value line and its probe lines,
// without the blank lines between them, as the page shows them.
function blocksOf(text) {
  const lines = text.split('\r\n');
  const blocks = [];
  for (let i = 0; i < lines.length; i++) {
    if (!lines[i].startsWith('x: ')) continue;
    const own = [lines[i]];
    for (let j = i + 1; j < lines.length && !lines[j].startsWith('x: ') && !lines[j].startsWith('-----'); j++)
      if (/^x[123]:/.test(lines[j])) own.push(lines[j]);
    blocks.push({ line: i + 1, text: own.join('\n'), x: Number(lines[i].substring(3, 17).trim()) });
  }
  return blocks;
}

// Per range: its value count and each probe's counts line.
function summaryOf(file) {
  const text = execFileSync(options.plot, [file, '--summary'], { encoding: 'utf8' });
  const ranges = [];
  for (const line of text.split('\n')) {
    const head = /^range (\d+): (\d+) values?, .*from line (\d+)$/.exec(line);
    if (head) ranges.push({ values: Number(head[2]), startLine: Number(head[3]), probes: [] });
    const probe = /^ {2}x\d: (.*)$/.exec(line);
    if (probe) ranges[ranges.length - 1].probes.push(probe[1]);
  }
  return ranges;
}

// The page of `rez`; by the name's ending alone, or also by --html.
function makePage(rez, html, byNameAlone = false) {
  execFileSync(options.plot, byNameAlone ? [rez, '-o', html] : [rez, '--html', '-o', html]);
  return 'file://' + path.resolve(html);
}

// ---- Looking at the page -----------------------------------------------

const panels = (tab) => tab.evaluate('window.ulpxPage.panels()');

// Where a panel's plot lies on the screen, after scrolling it into view.
function plotBox(tab, range) {
  return tab.evaluate(`(() => {
    const o = document.querySelector('#range-${range} canvas.over');
    o.scrollIntoView({ block: 'center' });
    const b = o.getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  })()`);
}

const infoText = (tab, range) => tab.evaluate(`document.querySelector('#range-${range} pre.info').textContent`);

async function checkCounts(tab, summary, name) {
  for (let r = 0; r < summary.length; r++) {
    const shown = await tab.evaluate(`(() => {
      const box = document.getElementById('range-${r + 1}');
      if (!box) return null;
      const legends = [1, 2, 3].map((p) => [...document.querySelectorAll('#legend-r${r + 1}-x' + p + ' span')]
        .map((s) => s.textContent).join(', '));
      return { sub: box.querySelector('p.sub').textContent, legends };
    })()`);
    if (summary[r].values === 0) continue;
    if (!check(shown !== null, `${name}: range ${r + 1} has a panel`)) continue;
    const s = summary[r];
    check(shown.sub === `${s.values} ${s.values === 1 ? 'value' : 'values'}, from line ${s.startLine}`,
      `${name}: range ${r + 1} says "${shown.sub}", the summary ${s.values} values from line ${s.startLine}`);
    for (let p = 0; p < 3; p++)
      check(shown.legends[p] === s.probes[p], `${name}: range ${r + 1} x${p + 1} legend "${shown.legends[p]}", summary "${s.probes[p]}"`);
  }
}

// Hovers value `index` of a panel drawn one value a column; returns what
// the page shows.
async function hoverValue(tab, range, index) {
  const box = await plotBox(tab, range);
  const p = (await panels(tab))[range - 1];
  const x = box.left + p.plotLeft + (index + 0.5 - p.from) / p.perPixel;
  await tab.mouse('mouseMoved', x, box.top + p.rowsTop + 30);
  await tab.settled();
  return infoText(tab, range);
}

// The hover text against the file: "value k of n, line L" and the lines.
function checkHoverText(shown, blocks, index, name) {
  const block = blocks[index];
  const head = /^value (\d+) of (\d+), line (\d+)\n/.exec(shown);
  if (!check(head !== null, `${name}: hover text "${shown.slice(0, 60)}" names a value`)) return;
  check(Number(head[1]) === index + 1 - (blocks.rangeStart || 0), `${name}: hovered value ${head[1]}, expected ${index + 1}`);
  check(Number(head[3]) === block.line, `${name}: hover line ${head[3]}, the file's ${block.line}`);
  check(shown.slice(head[0].length) === block.text,
    `${name}: hover lines differ from the file's:\n${shown.slice(head[0].length)}\n---\n${block.text}`);
}

// Every probe row and the staircase have ink in the screenshot.
async function checkScreenshot(tab, range, name, file) {
  const box = await plotBox(tab, range);
  const p = (await panels(tab))[range - 1];
  const png = await tab.screenshot();
  if (file) fs.writeFileSync(file, png);
  const image = readPng(png);
  const inked = (top, height) => {
    let ink = 0, all = 0;
    for (let y = Math.round(box.top + top + 2); y < box.top + top + height - 2; y++) {
      for (let x = Math.round(box.left + p.plotLeft + 2); x < box.left + p.plotLeft + p.width - 2; x++) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        const [r, g, b] = image.rgb(x, y);
        all++;
        if (r < 245 || g < 245 || b < 245) ink++;
      }
    }
    return all === 0 ? 0 : ink / all;
  };
  for (let probe = 0; probe < 3; probe++) {
    const share = inked(p.rowsTop + probe * (p.rowHeight + 6), p.rowHeight);
    check(share > 0.2, `${name}: row x${probe + 1} of range ${range} is drawn (${(100 * share).toFixed(0)}% inked)`);
  }
  const stair = inked(p.stairTop, 120);
  check(stair > 0.2, `${name}: staircase of range ${range} is drawn (${(100 * stair).toFixed(0)}% inked)`);
}

// ---- The tests ------------------------------------------------------------

async function goldenPages(tab) {
  for (const name of fs.readdirSync(options.golden).filter((f) => f.endsWith('.rez')).sort()) {
    const rez = path.join(options.golden, name);
    tab.console.length = 0;
    await tab.navigate(makePage(rez, path.join(options.work, name + '.html'), true));
    const summary = summaryOf(rez);
    await checkCounts(tab, summary, name);
    const blocks = blocksOf(fs.readFileSync(rez, 'latin1'));
    let seen = 0;
    for (let r = 0; r < summary.length; r++) {
      for (let i = 0; i < summary[r].values; i++, seen++) {
        blocks.rangeStart = seen - i;
        checkHoverText(await hoverValue(tab, r + 1, i), blocks, seen, `${name} range ${r + 1}`);
      }
      if (summary[r].values > 0) await checkScreenshot(tab, r + 1, name);
    }
    check(tab.console.length === 0, `${name}: console says nothing, it said ${JSON.stringify(tab.console)}`);
  }
}

// A file cut inside a value block: drawn up to its last whole block, with
// the note the picture has.
async function cutFile(tab) {
  const whole = fs.readFileSync(path.join(options.golden, 'example1.rez'));
  const rez = path.join(options.work, 'cut.rez');
  fs.writeFileSync(rez, whole.subarray(0, 700));
  tab.console.length = 0;
  await tab.navigate(makePage(rez, path.join(options.work, 'cut.html')));
  const notes = await tab.evaluate(`document.getElementById('notes').textContent`);
  check(notes.includes('The file ends early, in the middle of line 23.'), `cut: the page notes where the file ends ("${notes}")`);
  await checkCounts(tab, summaryOf(rez), 'cut');
  check(tab.console.length === 0, `cut: console says nothing, it said ${JSON.stringify(tab.console)}`);
}

// A sweep of about 20,000 values across the binade edge at 1.
function freshSweep() {
  const name = 'edge';
  execFileSync(options.explore, [], { cwd: options.work, input: `${name}\n0.99 1.01 1e-6\nn\n` });
  return path.join(options.work, name + '.rez');
}

async function zoomToValues(tab, box, p0) {
  const centre = box.left + p0.plotLeft + p0.width / 2;
  const before = (await panels(tab))[0];
  const underPointer = before.from + (before.to - before.from) / 2;
  let p = before;
  for (let step = 0; step < 40 && p.perPixel > 1 / 8; step++) {
    await tab.wheel(centre, box.top + p0.rowsTop + 30, -400);
    p = (await panels(tab))[0];
  }
  check(p.perPixel <= 1 / 8, `edge: the wheel zooms in to single values (${p.perPixel} values a pixel)`);
  const stillUnder = p.from + (p.to - p.from) / 2;
  check(Math.abs(stillUnder - underPointer) < 2, `edge: the wheel zooms around the pointer (${underPointer} then ${stillUnder})`);
  return p;
}

async function keysAndDrags(tab, box, values) {
  const viewNow = async () => (await panels(tab))[0];
  const start = await viewNow();
  const span = start.to - start.from;
  await tab.key('+', 'Equal', 187);
  let v = await viewNow();
  check(Math.abs((v.to - v.from) - span / 2) < 1e-6, `edge: + halves the view (${span} to ${v.to - v.from})`);
  await tab.key('Escape', 'Escape', 27);
  v = await viewNow();
  check(v.from === start.from && v.to === start.to, 'edge: Escape steps back to the view before +');
  await tab.key('ArrowRight', 'ArrowRight', 39);
  v = await viewNow();
  check(v.from > start.from, 'edge: the right arrow pans to the right');
  await tab.key('-', 'Minus', 189);
  v = await viewNow();
  check(v.to - v.from > span * 1.5, 'edge: - widens the view');
  // Drag 100 pixels to the left: the view moves right by 100 pixels' worth.
  const p = await viewNow();
  const y = box.top + p.rowsTop + 30, x = box.left + p.plotLeft + 300;
  await tab.mouse('mousePressed', x, y, { button: 'left', buttons: 1, clickCount: 1 });
  await tab.mouse('mouseMoved', x - 50, y, { button: 'left', buttons: 1 });
  await tab.mouse('mouseMoved', x - 100, y, { button: 'left', buttons: 1 });
  await tab.mouse('mouseReleased', x - 100, y, { button: 'left', buttons: 0, clickCount: 1 });
  await tab.settled();
  v = await viewNow();
  check(Math.abs((v.from - p.from) - 100 * p.perPixel) < 1e-6 * (p.to - p.from) + 1e-9,
    `edge: a drag pans (${p.from} to ${v.from}, ${100 * p.perPixel} expected)`);
  // Shift-drag over a stretch: the view becomes that stretch.
  const s = await viewNow();
  await tab.mouse('mousePressed', x, y, { button: 'left', buttons: 1, clickCount: 1, modifiers: 8 });
  await tab.mouse('mouseMoved', x + 100, y, { button: 'left', buttons: 1, modifiers: 8 });
  await tab.mouse('mouseMoved', x + 200, y, { button: 'left', buttons: 1, modifiers: 8 });
  await tab.mouse('mouseReleased', x + 200, y, { button: 'left', buttons: 0, clickCount: 1, modifiers: 8 });
  await tab.settled();
  v = await viewNow();
  const wantFrom = s.from + 300 * s.perPixel, wantTo = s.from + 500 * s.perPixel;
  check(Math.abs(v.from - wantFrom) < 1 && Math.abs(v.to - wantTo) < 1,
    `edge: shift-drag zooms into the stretch (${v.from}..${v.to}, wanted ${wantFrom}..${wantTo})`);
  await tab.key('Home', 'Home', 36);
  v = await viewNow();
  check(v.from === 0 && v.to === values, `edge: Home shows the whole range (${v.from}..${v.to})`);
}

// The value of the file nearest to `x`, first of equals.
function nearestValue(blocks, x) {
  let best = 0;
  blocks.forEach((b, i) => { if (Math.abs(b.x - x) < Math.abs(blocks[best].x - x)) best = i; });
  return best;
}

async function goTo(tab, typed, x, blocks) {
  await tab.evaluate(`(() => { const i = document.getElementById('goto-x'); i.value = ''; i.focus(); })()`);
  await tab.send('Input.insertText', { text: typed });
  await tab.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
  await tab.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
  await tab.settled();
  const want = nearestValue(blocks, x);
  const shown = await infoText(tab, 1);
  checkHoverText(shown, blocks, want, `edge: go to ${typed}`);
  const p = (await panels(tab))[0];
  check(p.from <= want && want + 1 <= p.to && p.perPixel <= 1, `edge: go to ${typed} shows value ${want + 1} alone (${p.from}..${p.to})`);
  // Centred, unless the view stands at an end of the range.
  const atEnd = p.from === 0 || p.to === blocks.length;
  check(atEnd || Math.abs((p.from + p.to) / 2 - (want + 0.5)) < 1, `edge: go to ${typed} centres value ${want + 1}`);
}

// Every value's lines as the page gives them back, against the file.
async function checkAllLines(tab, blocks) {
  const texts = await tab.evaluate(`(() => { const out = [];
    for (let i = 0; i < ${blocks.length}; i++) out.push(window.ulpxPage.linesOf(1, i)); return out; })()`);
  let wrong = 0, first = -1;
  blocks.forEach((b, i) => { if (texts[i] !== b.text) { wrong++; if (first < 0) first = i; } });
  check(wrong === 0, `edge: all ${blocks.length} values' lines come back exactly (${wrong} differ, first ${first + 1})`);
}

async function edgeSweep(tab) {
  const rez = freshSweep();
  const blocks = blocksOf(fs.readFileSync(rez, 'latin1'));
  tab.console.length = 0;
  await tab.navigate(makePage(rez, path.join(options.work, 'edge.html')));
  const summary = summaryOf(rez);
  check(summary.length === 1 && summary[0].values === blocks.length, `edge: one range of ${blocks.length} values`);
  await checkCounts(tab, summary, 'edge');
  await checkAllLines(tab, blocks);
  const box = await plotBox(tab, 1);
  const p0 = (await panels(tab))[0];
  await checkScreenshot(tab, 1, 'edge whole');
  const zoomed = await zoomToValues(tab, box, p0);
  const index = Math.floor(zoomed.from) + 3;
  checkHoverText(await hoverValue(tab, 1, index), blocks, index, 'edge zoomed');
  await checkScreenshot(tab, 1, 'edge zoomed', path.join(options.work, 'edge-zoomed.png'));
  await keysAndDrags(tab, box, blocks.length);
  await goTo(tab, '1.0000123', 1.0000123, blocks);
  await goTo(tab, '0x1p0', 1, blocks);
  await goTo(tab, '-2.5e-38', -2.5e-38, blocks);
  await goTo(tab, '0x1.01p0', 1 + 1 / 256, blocks);
  await reloadKeepsView(tab);
  check(tab.console.length === 0, `edge: console says nothing, it said ${JSON.stringify(tab.console)}`);
  await detailStops(tab, rez, blocks);
  return blocks;
}

// A page whose detail budget ends inside the range: the values up to there
// keep their lines, and a view beyond says where the detail stops and which
// narrower range to draw.
async function detailStops(tab, rez, blocks) {
  const html = path.join(options.work, 'small.html');
  execFileSync(options['small-page'], [rez, html, '40000']);
  tab.console.length = 0;
  await tab.navigate('file://' + html);
  const kept = await tab.evaluate('window.ulpxPage.detailValues(1)');
  check(kept > 1000 && kept < blocks.length, `small budget: the detail stops inside the range (at ${kept})`);
  await checkAllLines(tab, blocks.slice(0, kept));
  const from = kept + 100, to = kept + 140;
  await tab.blank();
  await tab.navigate(`file://${html}#range=1&from=${from}&to=${to}`);
  await tab.settled();
  const stop = await tab.evaluate(`(() => { const s = document.querySelector('#range-1 p.stop'); return s.hidden ? '' : s.textContent; })()`);
  const wantFrom = blocks[from - 1].line, fromX = fs.readFileSync(rez, 'latin1').split('\r\n')[wantFrom - 1].substring(3, 17).trim();
  check(stop.includes('detail stops') && stop.includes('narrower range from ' + fromX + ' to '),
    `small budget: the view says the detail stops and names the range to draw ("${stop}")`);
  const p = (await panels(tab))[0];
  const shown = await hoverValue(tab, 1, Math.floor(p.from) + 2);
  check(shown.includes('keeps no lines after value ' + kept), `small budget: a value beyond says it has no lines ("${shown}")`);
  await tab.key('Home', 'Home', 36);
  const whole = await tab.evaluate(`document.querySelector('#range-1 p.stop').hidden`);
  check(whole, 'small budget: the whole range needs no detail and says nothing of it');
  check(tab.console.length === 0, `small budget: console says nothing, it said ${JSON.stringify(tab.console)}`);
}

// With a touch screen: two fingers spreading apart zoom around their
// middle, a tap shows the value's lines.
async function touch(browser, blocks) {
  const tab = await browser.openTab();
  await tab.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 2 });
  await tab.navigate('file://' + path.join(options.work, 'edge.html') + '#range=1&from=9901&to=10020');
  const box = await plotBox(tab, 1);
  const before = (await panels(tab))[0];
  const y = box.top + before.rowsTop + 30, mid = box.left + before.plotLeft + before.width / 2;
  const fingers = (d) => [{ x: mid - d, y, id: 1 }, { x: mid + d, y, id: 2 }];
  await tab.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(50) });
  for (let d = 60; d <= 200; d += 20) await tab.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
  await tab.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await tab.settled();
  const after = (await panels(tab))[0];
  const spanBefore = before.to - before.from, spanAfter = after.to - after.from;
  check(Math.abs(spanAfter - spanBefore / 4) < 1e-6 * spanBefore, `touch: spreading two fingers fourfold zooms in fourfold (${spanBefore} to ${spanAfter})`);
  check(Math.abs((after.from + after.to) / 2 - (before.from + before.to) / 2) < 0.5, 'touch: the pinch zooms around the fingers\' middle');
  const index = Math.floor(after.from) + 5;
  const x = box.left + after.plotLeft + (index + 0.5 - after.from) / after.perPixel;
  await tab.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 3 }] });
  await tab.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await tab.settled();
  checkHoverText(await infoText(tab, 1), blocks, index, 'touch: tap');
  check(tab.console.length === 0, `touch: console says nothing, it said ${JSON.stringify(tab.console)}`);
}

// More ranges than the page draws: the rest are counted in the head and
// named in a note.
async function manyRanges(tab) {
  const dialogue = 'many\n' + Array.from({ length: 66 }, (_, i) => `${i + 1} ${i + 2} 1\n`).join('y\n') + 'n\n';
  execFileSync(options.explore, [], { cwd: options.work, input: dialogue });
  const rez = path.join(options.work, 'many.rez');
  tab.console.length = 0;
  await tab.navigate(makePage(rez, path.join(options.work, 'many.html')));
  const summary = summaryOf(rez);
  const values = summary.reduce((n, r) => n + r.values, 0);
  check(summary.length === 66, `many: the file has 66 ranges (${summary.length})`);
  const head = await tab.evaluate(`({ sub: document.getElementById('sub').textContent,
    notes: document.getElementById('notes').textContent, panels: document.querySelectorAll('section.panel').length })`);
  check(head.sub.startsWith(`66 ranges, ${values} values.`), `many: the head counts all ranges ("${head.sub}")`);
  check(head.notes.includes('Ranges 65 to 66 are not drawn'), `many: a note names the ranges not drawn ("${head.notes}")`);
  check(head.panels === 64, `many: 64 panels are drawn (${head.panels})`);
  await checkCounts(tab, summary.slice(0, 64), 'many');
  check(tab.console.length === 0, `many: console says nothing, it said ${JSON.stringify(tab.console)}`);
}

async function reloadKeepsView(tab) {
  const before = (await panels(tab))[0];
  const href = await tab.evaluate('location.href');
  check(/#range=1&from=\d+&to=\d+$/.test(href), `edge: the address holds the view (${href})`);
  await tab.blank();
  await tab.navigate(href);
  await tab.settled();
  const after = (await panels(tab))[0];
  check(after.from === Math.floor(before.from) && after.to === Math.ceil(before.to),
    `edge: the view comes back from the address (${before.from}..${before.to} then ${after.from}..${after.to})`);
}

async function main() {
  const chromium = findChromium(options.chromium);
  if (!chromium) {
    if (process.env.CI) {
      console.log('FAILED: chromium is missing (Debian package chromium); CI installs it');
      process.exit(1);
    }
    console.log('browser tests skipped: chromium is not installed (Debian package chromium)');
    return;
  }
  fs.mkdirSync(options.work, { recursive: true });
  const browser = await Browser.start(chromium);
  try {
    const tab = await browser.openTab();
    await goldenPages(tab);
    await cutFile(tab);
    const edgeBlocks = await edgeSweep(tab);
    await manyRanges(tab);
    await touch(browser, edgeBlocks);
  } finally {
    await browser.close();
  }
  console.log(`${checks} checks, ${failures.length} failed`);
  if (failures.length) process.exit(1);
}

main().catch((e) => {
  console.log('FAILED: ' + (e.stack || e));
  process.exit(1);
});
