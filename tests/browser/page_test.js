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
const { readPng, checkList, runInChromium, readPathOptions } = require('./cdp.js');

const options = readPathOptions(process.argv.slice(2), ['plot', 'explore', 'small-page', 'golden', 'work']);
const checks = checkList();
const check = checks.check;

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
  check(stop.includes('detail stops') && stop.includes('run ulpexplore over the range '),
    `small budget: the view says the detail stops and names the range to draw ("${stop}")`);
  await checkAdvice(stop, 'small budget', (k) => blocks[k - 1].text.substring(3, 17).trim());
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

// ---- Files with binned levels --------------------------------------------

// What the file says of each value, read as a stream (a file of a million
// values is too big to hold as one text): its line, x and fraction(x) as
// printed, exponent, and per probe its verdict (0 greater, 1 equal, 2 less,
// 3 not written).  One range only.
async function valueFacts(rez) {
  const facts = { line: [], x: [], fraction: [], exponent: [], verdicts: [] };
  let number = 0, carry = '';
  for await (const chunk of fs.createReadStream(rez, { encoding: 'latin1', highWaterMark: 1 << 22 })) {
    const lines = (carry + chunk).split('\r\n');
    carry = lines.pop();
    for (const line of lines) {
      number++;
      if (line.startsWith('x: ')) {
        facts.line.push(number);
        facts.x.push(line.substring(3, 17).trim());
        facts.fraction.push(line.substring(21, 34).trim());
        facts.exponent.push(parseInt(line.substring(36, 48), 10));
        facts.verdicts.push([0, 0, 3]);
      } else if (/^x[123]:/.test(line)) {
        const probe = Number(line[1]) - 1, v = facts.verdicts[facts.verdicts.length - 1];
        v[probe] = line.includes(' =x') ? 1 : line.includes(' >x') ? 0 : 2;
      }
    }
  }
  return facts;
}

// The counts line of the values first..last (from 0) of one probe, as the
// page writes it.
function countsLine(facts, first, last, probe) {
  const n = [0, 0, 0, 0];
  for (let i = first; i <= last; i++) n[facts.verdicts[i][probe]]++;
  return probe < 2 ? `${n[0]} greater, ${n[1]} equal, ${n[2]} less` : `${n[0]} greater, ${n[1]} equal, ${n[3]} not written`;
}

// A summary hover against the file: its values, the line of the first,
// its first and last x, and every count.  Returns the values it names.
function checkSummaryHover(shown, facts, name) {
  const head = /^values (\d+) to (\d+) of (\d+), from line (\d+)\nx from (\S+) to (\S+)\n/.exec(shown);
  if (!check(head !== null, `${name}: a summary hover names its values ("${shown.slice(0, 120)}")`)) return null;
  const a = Number(head[1]) - 1, b = Number(head[2]) - 1;
  check(Number(head[3]) === facts.line.length, `${name}: of ${head[3]} values, the file has ${facts.line.length}`);
  check(Number(head[4]) === facts.line[a], `${name}: values from ${a + 1} from line ${head[4]}, the file's ${facts.line[a]}`);
  check(head[5] === facts.x[a] && head[6] === facts.x[b],
    `${name}: x from ${head[5]} to ${head[6]}, the file's ${facts.x[a]} to ${facts.x[b]}`);
  for (let p = 0; p < 3; p++) {
    const want = `x${p + 1}: ${countsLine(facts, a, b, p)}`;
    check(shown.split('\n').includes(want), `${name}: values ${a + 1} to ${b + 1} count "${want}" (hover "${shown.replace(/\n/g, ' | ')}")`);
  }
  return { a, b };
}

// Hovers at plot x `x` of panel `range` (in CSS pixels from the plot's left).
async function hoverAt(tab, range, x) {
  const box = await plotBox(tab, range);
  const p = (await panels(tab))[range - 1];
  await tab.mouse('mouseMoved', box.left + p.plotLeft + x, box.top + p.rowsTop + 30);
  await tab.settled();
  return infoText(tab, range);
}

async function showView(tab, url) {
  await tab.blank();
  await tab.navigate(url);
  await tab.settled();
}

const viewLine = (tab, range) => tab.evaluate(`document.querySelector('#range-${range} p.view').textContent`);

// No two labels side by side on the x axis read alike.
function checkLabels(p, name) {
  const same = p.axisLabels.findIndex((l, i) => i > 0 && l === p.axisLabels[i - 1]);
  check(p.axisLabels.length >= 2 && same < 0, `${name}: axis labels ${JSON.stringify(p.axisLabels)} are at least two, none twice in a row`);
}

// The colour of the legend's swatch of verdict class `k` (g, e, l), read
// from the screenshot.
async function legendColours(tab, image) {
  const boxes = await tab.evaluate(`(() => ['g', 'e', 'l'].map((k) => {
    const b = document.querySelector('#key i.sw.' + k).getBoundingClientRect();
    return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };
  }))()`);
  return boxes.map((b) => image.rgb(b.x, b.y).join(','));
}

// A screenshot of panel `range` with what the tests read of it.
async function shot(tab, range) {
  const box = await plotBox(tab, range);
  const p = (await panels(tab))[range - 1];
  await tab.evaluate(`document.getElementById('key').scrollIntoView({ block: 'start' })`);
  const keyShot = readPng(await tab.screenshot());
  const legend = await legendColours(tab, keyShot);
  const again = await plotBox(tab, range);
  const image = readPng(await tab.screenshot());
  const at = (x, y) => image.rgb(Math.round(again.left + p.plotLeft + x), Math.round(again.top + y)).join(',');
  return { box, p, image, legend, at, left: again.left + p.plotLeft, top: again.top };
}

// Every pixel of a probe's row, within its frame, in one colour.
function rowColours(s, probe) {
  const seen = new Map();
  const top = s.p.rowsTop + probe * (s.p.rowHeight + 6);
  for (let y = Math.ceil(top + 1.5); y < top + s.p.rowHeight - 1.5; y++)
    for (let x = 2; x < s.p.width - 2; x++) {
      const c = s.at(x, y);
      seen.set(c, (seen.get(c) || 0) + 1);
    }
  return seen;
}

// A sweep of a million values, with bins of 32 values and levels above:
// the whole view's columns and hovers against the file, its solid row in
// the legend's colour, the shares of a split row in order, the ULP axis,
// every key and gesture, the address on load and on change, go-to.
async function millionValues(tab) {
  execFileSync(options.explore, [], { cwd: options.work, input: 'million\n1 1.11920921 1.1920929e-7\nn\n' });
  const rez = path.join(options.work, 'million.rez');
  const facts = await valueFacts(rez);
  const n = facts.line.length;
  check(n === 1000000, `million: the sweep gives 1000000 values (${n})`);
  const html = path.join(options.work, 'million.html');
  tab.console.length = 0;
  await tab.navigate(makePage(rez, html));
  let p = (await panels(tab))[0];
  check(/; each column sums up \d+ to \d+ values$|; each column sums up \d+ values$/.test(await viewLine(tab, 1)),
    `million: the whole view says how many values a column sums up ("${await viewLine(tab, 1)}")`);
  checkLabels(p, 'million whole');
  check(p.ulpLabels.length === 1 && p.ulpLabels[0] === '2^\u221223', `million: the ULP axis reads 2^-23 (${p.ulpLabels})`);
  // Columns across the view, the first and the last one too.
  const seen = [];
  for (const x of [0.5, 1.5, 97.3, p.width / 2, p.width - 60.5, p.width - 0.5]) {
    const got = checkSummaryHover(await hoverAt(tab, 1, x), facts, `million whole at ${x.toFixed(1)}`);
    if (got) seen.push(got);
  }
  check(seen.length === 6 && seen[0].a === 0 && seen[5].b === n - 1,
    `million: the first column starts at value 1 and the last ends at value ${n} (${JSON.stringify(seen.slice(-1))})`);
  // Row x1 is "greater" throughout; x2 half greater (odd fraction fields), half equal.
  let s = await shot(tab, 1);
  const x1 = rowColours(s, 0);
  check(x1.size === 1 && x1.has(s.legend[0]), `million: row x1 is all in the legend's "greater" colour ${s.legend[0]} (${[...x1.entries()].slice(0, 4)})`);
  const rowTop = s.p.rowsTop + s.p.rowHeight + 6;
  check(s.at(s.p.width / 2, rowTop + 4) === s.legend[0] && s.at(s.p.width / 2, rowTop + s.p.rowHeight - 4) === s.legend[1],
    `million: row x2 shows greater above equal (${s.at(s.p.width / 2, rowTop + 4)} over ${s.at(s.p.width / 2, rowTop + s.p.rowHeight - 4)})`);
  await keysOnTheView(tab, n);
  await addressOnChange(tab, html, facts);
  await goToValues(tab, facts, 'million');
  await summariesBeyondTheDetail(tab, rez, facts);
  check(tab.console.length === 0, `million: console says nothing, it said ${JSON.stringify(tab.console)}`);
  fs.rmSync(rez, { force: true });
}

// Each key and gesture the help line names, by its effect on the view.
async function keysOnTheView(tab, n) {
  const view = async () => (await panels(tab))[0];
  await tab.key('Home', 'Home', 36);
  let v = await view();
  const name = (k) => `million: ${k}`;
  await tab.key('+', 'Equal', 187);
  let w = await view();
  check(w.from === n / 4 && w.to === 3 * n / 4, name(`+ shows the middle half (${w.from}..${w.to})`));
  await tab.key('+', 'Equal', 187);
  w = await view();
  check(w.from === 3 * n / 8 && w.to === 5 * n / 8, name(`+ again shows the middle quarter (${w.from}..${w.to})`));
  await tab.key('ArrowLeft', 'ArrowLeft', 37);
  v = await view();
  check(Math.abs(v.from - (w.from - (w.to - w.from) / 4)) < 1e-6 && v.to - v.from === w.to - w.from,
    name(`the left arrow pans left by a quarter (${w.from} to ${v.from})`));
  await tab.key('ArrowRight', 'ArrowRight', 39);
  await tab.key('ArrowRight', 'ArrowRight', 39);
  w = await view();
  check(Math.abs(w.from - (v.from + (v.to - v.from) / 2)) < 1e-6, name(`the right arrow pans right by a quarter (${v.from} to ${w.from})`));
  await tab.key('-', 'Minus', 189);
  v = await view();
  check(Math.abs((v.to - v.from) - 2 * (w.to - w.from)) < 1e-6 && Math.abs((v.from + v.to) - (w.from + w.to)) < 1e-6,
    name(`- doubles the view around its middle (${w.from}..${w.to} to ${v.from}..${v.to})`));
  const before = v, drawnBefore = v.drawings, lineBefore = await viewLine(tab, 1);
  await tab.key('Escape', 'Escape', 27);
  v = await view();
  const lineAfter = await viewLine(tab, 1);
  check(v.from === w.from && v.to === w.to && v.drawings > drawnBefore, name(`Esc steps back and draws it (${v.from}..${v.to}, drawings ${drawnBefore} to ${v.drawings})`));
  check(lineAfter !== lineBefore && lineAfter.startsWith(`showing values ${Math.floor(w.from) + 1} to ${Math.ceil(w.to)} `),
    name(`Esc redraws the view line ("${lineAfter}")`));
  await tab.key('0', 'Digit0', 48);
  v = await view();
  check(v.from === 0 && v.to === n, name(`0 shows the whole range (${v.from}..${v.to})`));
  await tab.key('+', 'Equal', 187);
  await tab.key('Home', 'Home', 36);
  v = await view();
  check(v.from === 0 && v.to === n, name(`Home shows the whole range (${v.from}..${v.to})`));
  // The wheel, both ways, around a point off the middle.
  const box = await plotBox(tab, 1);
  const px = v.width / 4, atX = box.left + v.plotLeft + px, y = box.top + v.rowsTop + 30;
  await tab.key('+', 'Equal', 187);
  w = await view();
  const under = w.from + px * w.perPixel;
  await tab.wheel(atX, y, -400);
  v = await view();
  check(v.to - v.from < (w.to - w.from) / 2 && Math.abs(v.from + px * v.perPixel - under) < v.perPixel, name(`the wheel forwards zooms in around the pointer (${w.from}..${w.to} to ${v.from}..${v.to})`));
  await tab.wheel(atX, y, 400);
  const u = await view();
  check(Math.abs((u.to - u.from) - (w.to - w.from)) < 1e-6 * n && Math.abs(u.from + px * u.perPixel - under) < u.perPixel, name(`the wheel backwards zooms out around the pointer (${v.from}..${v.to} to ${u.from}..${u.to})`));
}

// Each value drawn alone: in every row, the middle of its column in the
// legend's colour of its verdict in the file (not written: none of them).
async function columnsInTheirVerdictsColours(tab, facts, name) {
  const s = await shot(tab, 1);
  let wrong = 0, first = '';
  for (let i = Math.ceil(s.p.from); i < Math.floor(s.p.to); i++) {
    const x = (i + 0.5 - s.p.from) / s.p.perPixel;
    for (let probe = 0; probe < 3; probe++) {
      const y = s.p.rowsTop + probe * (s.p.rowHeight + 6) + s.p.rowHeight / 2;
      const got = s.at(x, y), v = facts.verdicts[i][probe];
      const right = v === 3 ? !s.legend.includes(got) : got === s.legend[v];
      if (!right && wrong++ === 0) first = `value ${i + 1} x${probe + 1}: ${got}, verdict ${v}`;
    }
  }
  check(wrong === 0, `${name}: every value's column in the colour of its verdict (${wrong} wrong, first ${first})`);
}

// The address on load and on change, in an open tab.
async function addressOnChange(tab, html, facts) {
  await showView(tab, `file://${html}#range=1&from=500001&to=500040`);
  let p = (await panels(tab))[0];
  check(p.from === 500000 && p.to === 500040, `million: the address on load gives the view (${p.from}..${p.to})`);
  check((await viewLine(tab, 1)).startsWith('showing values 500001 to 500040 of 1000000; each value is its own column'),
    `million: the view line names it ("${await viewLine(tab, 1)}")`);
  checkLabels(p, 'million 40 values');
  await columnsInTheirVerdictsColours(tab, facts, 'million 40 values');
  await tab.evaluate(`location.hash = '#range=1&from=700001&to=700100'`);
  await tab.waitFor(`window.ulpxPage.panels()[0].from === 700000`, 3000).catch(() => {});
  await tab.settled();
  p = (await panels(tab))[0];
  check(p.from === 700000 && p.to === 700100, `million: a changed address in the open tab gives its view (${p.from}..${p.to})`);
  const index = 700010;
  const shown = await hoverValue(tab, 1, index);
  check(shown.startsWith(`value ${index + 1} of 1000000, line ${facts.line[index]}\n`), `million: hover after the change ("${shown.slice(0, 60)}")`);
  // Fewer values a pixel than a bin holds: columns made from the values' own verdicts.
  await showView(tab, `file://${html}#range=1&from=100001&to=120000`);
  p = (await panels(tab))[0];
  check(p.perPixel > 16 && p.perPixel < 32, `million: 20000 values are between the detail's levels and the bins (${p.perPixel} a pixel)`);
  checkLabels(p, 'million 20000 values');
  for (const x of [0.5, p.width / 2 + 0.3, p.width - 1.5]) checkSummaryHover(await hoverAt(tab, 1, x), facts, `million 20000 values at ${x.toFixed(1)}`);
}

// The nearest value by the file's digits: fraction times 2^exponent, the
// first of equals; exact rationals.
function exactKey(fraction, exponent) {
  const f = /^([+-]?)(\d*)\.(\d+)$/.exec(fraction);
  let n = BigInt(f[2] + f[3]) * (f[1] === '-' ? -1n : 1n), d = 10n ** BigInt(f[3].length);
  if (exponent >= 0) n *= 2n ** BigInt(exponent); else d *= 2n ** BigInt(-exponent);
  return { n, d };
}
function nearestByDigits(facts, from, to, t) {
  let best = -1, bn = 0n, bd = 1n;
  for (let i = from; i < to; i++) {
    const k = exactKey(facts.fraction[i], facts.exponent[i]);
    let dn = k.n * t.d - t.n * k.d;
    if (dn < 0n) dn = -dn;
    const dd = k.d * t.d;
    if (best < 0 || dn * bd < bn * dd) { best = i; bn = dn; bd = dd; }
  }
  return best;
}

async function typeGoTo(tab, typed) {
  await tab.evaluate(`(() => { const i = document.getElementById('goto-x'); i.value = ''; i.focus(); })()`);
  await tab.send('Input.insertText', { text: typed });
  await tab.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
  await tab.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
  await tab.settled();
  return tab.evaluate(`document.getElementById('goto-answer').textContent`);
}

// Go-to on the million values: above the end, to the last value.
async function goToValues(tab, facts, name) {
  const n = facts.line.length;
  const answer = await typeGoTo(tab, '1.2');
  check(answer === `range 1, value ${n}: x = ${facts.x[n - 1]}; 1.2 lies above the range, this is its last value`,
    `${name}: go to 1.2 goes to the last value and says it lies above ("${answer}")`);
  const shown = await infoText(tab, 1);
  check(shown.startsWith(`value ${n} of ${n}, line ${facts.line[n - 1]}\n`), `${name}: go to 1.2 shows the last value's lines ("${shown.slice(0, 50)}")`);
  const t = { n: 10000123n, d: 10000000n };  // 1.0000123
  const want = nearestByDigits(facts, 0, 2000, t);
  const a2 = await typeGoTo(tab, '1.0000123');
  check(a2 === `range 1, value ${want + 1}: x = ${facts.x[want]}`, `${name}: go to 1.0000123 lands on value ${want + 1} ("${a2}")`);
}

// The README's example: go-to by the fraction's digits, the first of
// values that print alike, a value outside every range, a lower panel.
async function goToExample(tab) {
  execFileSync(options.explore, [], { cwd: options.work, input: 'example\n1 1.0001 1e-6\ny\n1.9999990 2.000002 1.2e-7\nn\n' });
  const rez = path.join(options.work, 'example.rez');
  const text = fs.readFileSync(rez, 'latin1');
  const all = blocksOf(text);
  const summary = summaryOf(rez);
  const first = summary[0].values;
  const facts = { fraction: [], exponent: [], x: [] };
  for (const b of all) {
    const head = b.text.split('\n')[0];
    facts.fraction.push(head.substring(21, 34).trim());
    facts.exponent.push(parseInt(head.substring(36, 48), 10));
    facts.x.push(head.substring(3, 17).trim());
  }
  tab.console.length = 0;
  await tab.navigate(makePage(rez, path.join(options.work, 'example.html')));
  const cases = [
    { typed: '0x1p1', t: { n: 2n, d: 1n } },
    { typed: '2', t: { n: 2n, d: 1n } },
    { typed: '1.9999996', t: { n: 19999996n, d: 10000000n } },
    { typed: '1.99999965', t: { n: 199999965n, d: 100000000n } },
    { typed: '2.0000002', t: { n: 20000002n, d: 10000000n } },
    { typed: '1.00005', t: { n: 100005n, d: 100000n } },
  ];
  for (const c of cases) {
    const answer = await typeGoTo(tab, c.typed);
    const inFirst = nearestByDigits(facts, 0, first, c.t), inSecond = nearestByDigits(facts, first, all.length, c.t);
    const secondHolds = c.t.n * 10n > 19n * c.t.d;
    const want = secondHolds ? inSecond : inFirst, range = secondHolds ? 2 : 1;
    check(answer === `range ${range}, value ${want + 1 - (range === 2 ? first : 0)}: x = ${facts.x[want]}`,
      `example: go to ${c.typed} lands on value ${want + 1 - (range === 2 ? first : 0)} of range ${range}, fraction ${facts.fraction[want]} ("${answer}")`);
    all.rangeStart = range === 2 ? first : 0;
    checkHoverText(await infoText(tab, range), all, want, `example: go to ${c.typed}`);
  }
  check(facts.fraction[nearestByDigits(facts, first, all.length, { n: 2n, d: 1n })] === '0.5000000', 'example: the value nearest to 2 is exactly 2');
  // The lower panel: the answer and the lines in view.
  const seen = await tab.evaluate(`(() => { const inView = (e) => { const b = e.getBoundingClientRect(); return b.top >= 0 && b.bottom <= innerHeight; };
    const box = document.getElementById('range-2');
    return { answer: inView(box.querySelector('p.goto-line')), lines: inView(box.querySelector('pre.info')), text: box.querySelector('p.goto-line').textContent }; })()`);
  check(seen.answer && seen.lines, `example: after go-to in the lower panel its answer and lines are in view (${JSON.stringify(seen)})`);
  const outside = await typeGoTo(tab, '5');
  check(outside.includes(`value ${all.length - first}: x = ${facts.x[all.length - 1]}`) && outside.includes('5 lies above the range') && outside.includes('outside every drawn range'),
    `example: go to 5 says it lies outside every range ("${outside}")`);
  const between = await typeGoTo(tab, '1.5');
  check(between.startsWith('range ') && between.includes('outside every drawn range'), `example: go to 1.5, between the ranges, says so ("${between}")`);
  check(tab.console.length === 0, `example: console says nothing, it said ${JSON.stringify(tab.console)}`);
}

// The million values with a detail of 300,000 bytes: the edge where the
// detail stops, summaries beyond it, the advice, go-to among them.
async function summariesBeyondTheDetail(tab, rez, facts) {
  const html = path.join(options.work, 'million-small.html');
  execFileSync(options['small-page'], [rez, html, '300000']);
  await showView(tab, 'file://' + html);
  const kept = await tab.evaluate('window.ulpxPage.detailValues(1)');
  check(kept > 1000 && kept < 200000, `million small: the detail stops inside (at ${kept})`);
  // Around the edge, as in the view of ten values there.
  await showView(tab, `file://${html}#range=1&from=${kept - 4}&to=${kept + 5}`);
  let p = (await panels(tab))[0];
  const inside = await hoverValue(tab, 1, kept - 1);
  check(inside.startsWith(`value ${kept} of 1000000, line ${facts.line[kept - 1]}\n`), `million small: the last value with lines ("${inside.slice(0, 50)}")`);
  const edge = checkSummaryHover(await hoverAt(tab, 1, p.width - 5), facts, 'million small, after the edge');
  check(edge && edge.a === kept, `million small: the column after the edge starts at value ${kept + 1} (${edge && edge.a + 1})`);
  check(/; each column sums up 1 to \d+ values$/.test(await viewLine(tab, 1)), `million small: the edge's view line ("${await viewLine(tab, 1)}")`);
  // Deep in the summaries, 24 values of one bin of 32: one column.
  const from = 600001;
  await showView(tab, `file://${html}#range=1&from=${from}&to=${from + 23}`);
  p = (await panels(tab))[0];
  const line = await viewLine(tab, 1);
  check(line === `showing values ${from} to ${from + 23} of 1000000; each column sums up 32 values`,
    `million small: a view inside one bin says what a column sums up ("${line}")`);
  const bin = checkSummaryHover(await hoverAt(tab, 1, p.width / 2), facts, 'million small, inside a bin');
  check(bin && bin.a === from - 1 && bin.b === from + 30, `million small: the column holds the view's values (${JSON.stringify(bin)})`);
  const stop = await tab.evaluate(`document.querySelector('#range-1 p.stop').textContent`);
  await checkAdvice(stop, 'million small', (k) => facts.x[k - 1]);
  // A view of many bins: labels and hovers.
  await showView(tab, `file://${html}#range=1&from=400001&to=420000`);
  p = (await panels(tab))[0];
  checkLabels(p, 'million small, 20000 values');
  for (const x of [3.5, p.width / 3, p.width - 2]) checkSummaryHover(await hoverAt(tab, 1, x), facts, `million small, 20000 values at ${x.toFixed(1)}`);
  // Go to a value among values without lines: the stretch that holds it.
  const target = 650005, typed = facts.fraction[target] + 'e0';
  const t = exactKey(facts.fraction[target], 0);
  const twice = { n: t.n * 2n, d: t.d };  // exponent 1
  const want = nearestByDigits(facts, target - 40, target + 40, twice);
  const answer = await typeGoTo(tab, String(Number(facts.fraction[target]) * 2));
  const stretch = /one of values (\d+) to (\d+) \(x from (\S+) to (\S+)\), whose lines this page does not carry/.exec(answer);
  check(stretch !== null && Number(stretch[1]) <= want + 1 && want + 1 <= Number(stretch[2]) &&
    stretch[3] === facts.x[Number(stretch[1]) - 1] && stretch[4] === facts.x[Number(stretch[2]) - 1],
    `million small: go to ${typed} names the values without lines that hold value ${want + 1} ("${answer}")`);
}

// The advised range gives what it says: run, its count and its ends.
// `xOf(k)` is the file's x of value k (from 1), as printed.
async function checkAdvice(stop, name, xOf) {
  const advice = /run ulpexplore over the range (\S+) (\S+) (\S+) \(start, end, step: it gives (\d+) values, where this view holds (\d+) without their lines, values (\d+) to (\d+)\)/.exec(stop);
  if (!check(advice !== null, `${name}: the advice names start, end and step ("${stop}")`)) return;
  const [, start, end, step, count, values, from, to] = advice;

  check(start !== end, `${name}: the advised range's start ${start} is not its end`);
  execFileSync(options.explore, [], { cwd: options.work, input: `advised\n${start} ${end} ${step}\nn\n` });
  const got = blocksOf(fs.readFileSync(path.join(options.work, 'advised.rez'), 'latin1'));
  check(got.length === Number(count) && got.length === Number(values),
    `${name}: ulpexplore over ${start} ${end} ${step} gives ${got.length} values, the page says ${count}, the view holds ${values}`);
  const x = (b) => b.text.substring(3, 17).trim();
  check(got.length > 0 && x(got[0]) === xOf(Number(from)), `${name}: the advised run starts at value ${from}'s x, ${xOf(Number(from))} (${got.length && x(got[0])})`);
  // Its last value as near to the view's as a step and the printed digits allow.
  const last = got.length ? Number(x(got[got.length - 1])) : NaN, want = Number(xOf(Number(to)));
  const printUnit = Math.pow(10, Math.floor(Math.log10(Math.abs(want))) - 6);
  check(Math.abs(last - want) <= Math.abs(Number(step)) + printUnit / 2,
    `${name}: the advised run ends at ${last}, the view's last value is at ${want}`);
}

runInChromium(options.chromium, options.work, async (browser) => {
  const tab = await browser.openTab();
  await goldenPages(tab);
  await cutFile(tab);
  const edgeBlocks = await edgeSweep(tab);
  await manyRanges(tab);
  await goToExample(tab);
  await millionValues(tab);
  await touch(browser, edgeBlocks);
}, checks);
