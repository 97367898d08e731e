// The web edition's figures against their targets, in Chromium, the site
// served by the server of `make serve` (brotli where the browser takes it,
// as Chromium does): on a link throttled to 1.6 Mbit/s
// with 150 ms of latency, the site's size once compressed, the first words
// and the title after navigation, the answer to a command, and a pause of 3
// units; then, on the machine's own speed, a long game (LONG_GAME commands,
// 5,000 unless the environment says otherwise), with the answer to a
// command and a keystroke timed at its start and at its end. Exits with
// status 1 when a figure misses its target.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  DESKTOP, PAUSE_PROMPT, SITE, TITLE,
  answer, command, launchBrowser, openPage, pauseUnit, serveSite, throughTitle, waitFor, walk, worldRooms,
} from './driver.mjs';
import { brotli } from './serve.mjs';

const RUNS = 5;
// From the first room and back to it.
const COMMANDS = ['nord', 'guarda', 'prendi il messaggio', 'inventario', 'sud', 'guarda'];
// A round the long game goes through again and again, to where it began.
const ROUND = ['nord', 'guarda', 'sud', 'inventario'];
const LONG_GAME = Number(process.env.LONG_GAME || 5000);
// Commands typed and timed at the long game's start and at its end.
const TIMED = 12;
const LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };
const TARGETS = { size: 100 * 1024, words: 220, title: 620, answer: 50, pause: 50, longAnswer: 16, keystroke: 4 };

const missed = [];
function report(name, value, unit, target, ok) {
  console.log(`${name}: ${value} ${unit} (target ${target})${ok ? '' : '  MISSES ITS TARGET'}`);
  if (!ok) {
    missed.push(name);
  }
}

// --- Size: the bytes the server sends, compressed as it compresses them ----

let size = 0;
console.log('file                   bytes   gzipped    brotli');
for (const name of (await readdir(SITE)).sort()) {
  const plain = await readFile(path.join(SITE, name));
  const gzipped = gzipSync(plain, { level: 9 }).length;
  const width = (value, room) => String(value).padStart(room);
  console.log(`${name.padEnd(20)} ${width(plain.length, 7)} ${width(gzipped, 9)} ${width(brotli(plain).length, 9)}`);
  size += gzipped;
}
report('the whole site, gzipped', (size / 1024).toFixed(1), 'KiB', '100 KiB', size <= TARGETS.size);

// --- Times -------------------------------------------------------------------

// Notes, in the page from its very start, when text first reaches the
// story and when the title does, each at the frame that draws it; and for
// every Enter and every typed character at the command line, the work it
// costs the page: from the start of its handling to the end of the layout
// that shows what it did (the game's answer, or the character in the field).
function noteTimes({ title, arrivals }) {
  const marks = { answers: [], keys: [], arrivals: [] };
  window.marks = marks;
  const drawn = (record) => requestAnimationFrame(() => record(performance.now()));
  const laidOut = (start) => {
    document.documentElement.getBoundingClientRect();
    return performance.now() - start;
  };
  new MutationObserver((changes) => {
    if (!arrivals) {
      return;
    }
    const story = document.getElementById('storia');
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (story && story.contains(node) && node.textContent !== '') {
          const text = node.textContent;
          drawn((at) => marks.arrivals.push({ at, text }));
          if (marks.title === undefined && text.includes(title)) {
            marks.title = null;
            drawn((at) => { marks.title = at; });
          }
        }
      }
    }
  }).observe(document, { childList: true, subtree: true });
  let typed = null;
  window.addEventListener('keydown', (event) => {
    if (window.bosco?.awaiting() !== 'line' || !event.isTrusted) {
      return;
    }
    const start = performance.now();
    if (event.key === 'Enter') {
      // The answer is in the story once the tasks the Enter set off are done.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => marks.answers.push(laidOut(start));
      channel.port2.postMessage(null);
    } else if (event.key.length === 1) {
      typed = start;
    }
  }, true);
  window.addEventListener('input', () => {
    if (typed !== null) {
      marks.keys.push(laidOut(typed));
      typed = null;
    }
  }, true);
}

const rooms = await worldRooms();
const site = await serveSite();
const browser = await launchBrowser();
const problems = [];
const runs = [];
let long = null;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Types `count` commands of the round, from `from` on, at the keyboard: the
// median answer and the median keystroke, each to the frame that shows it.
async function typed(page, from, count) {
  const before = await page.evaluate(() => ({ answers: window.marks.answers.length, keys: window.marks.keys.length }));
  for (let i = from; i < from + count; ++i) {
    await command(page, ROUND[i % ROUND.length]);
  }
  await page.waitForTimeout(100);
  const marks = await page.evaluate((from) => ({
    answers: window.marks.answers.slice(from.answers),
    keys: window.marks.keys.slice(from.keys),
  }), before);
  return { answer: median(marks.answers), keystroke: median(marks.keys) };
}

try {
  for (let run = 0; run < RUNS; ++run) {
    const page = await openPage(browser, site, problems, DESKTOP);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', LINK);
    await page.addInitScript(noteTimes, { title: TITLE, arrivals: true });
    await page.goto(site.url);
    await waitFor(page, 'key', 20000);
    await page.waitForFunction(() => typeof window.marks.title === 'number');
    const words = await page.evaluate(() =>
      performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN);
    const title = await page.evaluate(() => window.marks.title);

    await throughTitle(page);
    for (const typedCommand of COMMANDS) {
      await command(page, typedCommand);
    }
    await page.waitForFunction((count) => window.marks.answers.length >= count, COMMANDS.length);
    const answers = await page.evaluate(() => window.marks.answers);

    // The zombies' graveyard: north from there is a death, with a pause of
    // 3 units between "Niente da fare!" and the next pause prompt.
    for (const step of walk(rooms, 1, 21)) {
      await command(page, step);
    }
    await answer(page, 'line', async () => {
      await page.keyboard.type('nord');
      await page.keyboard.press('Enter');
    });
    const pause = await (await page.waitForFunction((prompt) => {
      const arrivals = window.marks.arrivals;
      const before = arrivals.find((a) => a.text.includes('Niente da fare!'));
      const after = before && arrivals.find((a) => a.at > before.at && a.text.includes(prompt));
      return after && after.at - before.at;
    }, PAUSE_PROMPT, { timeout: 10000 })).jsonValue();
    runs.push({ words, title, answer: Math.max(...answers), pause, unit: await pauseUnit(page) });
    await page.context().close();
  }

  // The long game, in a page of its own on an unthrottled link: the
  // commands between the timed ones are handed to the page as fast as it
  // takes them, each with its Enter, each answered and laid out.
  const page = await openPage(browser, site, problems, DESKTOP);
  await page.addInitScript(noteTimes, { title: TITLE, arrivals: false });
  await page.goto(site.url);
  await throughTitle(page);
  const start = await typed(page, 0, TIMED);
  const fast = LONG_GAME - 2 * TIMED;
  const began = Date.now();
  await page.evaluate(async ({ round, from, count }) => {
    const field = document.getElementById('comando');
    const next = () => new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    });
    for (let i = from; i < from + count; ++i) {
      while (window.bosco.awaiting() !== 'line') {
        await next();
      }
      const waits = window.bosco.waits();
      field.value = round[i % round.length];
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      while (window.bosco.waits() === waits) {
        await next();
      }
    }
  }, { round: ROUND, from: TIMED, count: fast });
  const played = (Date.now() - began) / 1000;
  const end = await typed(page, TIMED + fast, TIMED);
  const lines = await page.evaluate(() => window.bosco.transcript().split('\n').length);
  long = { start, end, played, lines };
  await page.context().close();
} finally {
  await browser.close();
  site.server.close();
}

// Each figure of the loading runs is judged by its median over the runs, as
// make footprint judges its pause: a busy machine does not fail it, a slow
// site does.
const ms = (values) => values.map((value) => value.toFixed(1)).join(', ');
const typical = (key) => median(runs.map((run) => run[key]));
const wanted = 3 * runs[0].unit;
console.log(`\n${RUNS} runs, each in a fresh profile, on ${LINK.downloadThroughput * 8 / 1e6} Mbit/s with ${LINK.latency} ms latency:`);
console.log(`  first words:  ${ms(runs.map((run) => run.words))} ms`);
console.log(`  the title:    ${ms(runs.map((run) => run.title))} ms`);
console.log(`  an answer:    ${ms(runs.map((run) => run.answer))} ms (slowest of ${COMMANDS.length} commands)`);
console.log(`  3-unit pause: ${ms(runs.map((run) => run.pause))} ms (${wanted} ms wanted)`);
report('the first words after navigation, median', typical('words').toFixed(0), 'ms', `${TARGETS.words} ms`, typical('words') <= TARGETS.words);
report('the title after navigation, median', typical('title').toFixed(0), 'ms', `${TARGETS.title} ms`, typical('title') <= TARGETS.title);
report('an answer after Enter (the slowest of a run), median', typical('answer').toFixed(1), 'ms', `${TARGETS.answer} ms`, typical('answer') <= TARGETS.answer);
const off = median(runs.map((run) => Math.abs(run.pause - wanted)));
report(`a 3-unit pause, off ${wanted} ms by, median`, off.toFixed(1), 'ms', `${TARGETS.pause} ms`, off <= TARGETS.pause);

console.log(`\nA long game of ${LONG_GAME} commands (${long.lines} lines; ${long.played.toFixed(0)} s for the ${LONG_GAME - 2 * TIMED} untimed ones), medians of ${TIMED} commands:`);
console.log(`  at its start: an answer ${long.start.answer.toFixed(1)} ms, a keystroke ${long.start.keystroke.toFixed(1)} ms`);
console.log(`  at its end:   an answer ${long.end.answer.toFixed(1)} ms, a keystroke ${long.end.keystroke.toFixed(1)} ms`);
report(`an answer at command ${LONG_GAME}, median`, long.end.answer.toFixed(1), 'ms', `${TARGETS.longAnswer} ms`, long.end.answer <= TARGETS.longAnswer);
report(`a keystroke at command ${LONG_GAME}, median`, long.end.keystroke.toFixed(1), 'ms', `${TARGETS.keystroke} ms`, long.end.keystroke <= TARGETS.keystroke);
if (problems.length > 0) {
  console.log(problems.join('\n'));
}
process.exit(missed.length > 0 || problems.length > 0 ? 1 : 0);
