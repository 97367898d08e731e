// The web edition's figures, as a benchmark, in the engine BOSCO_ENGINE
// names (Chromium unless it names another), the site served by the server
// of `make serve`. Every time is taken in the page, to the frame that shows
// what it times: the frame is asked for, and the time taken in the task
// that follows it, once the browser has drawn it.
//
// - The site's size once compressed.
// - Loading, RUNS times, each in a fresh profile (in Chromium on a link
//   throttled to 1.6 Mbit/s with 150 ms of latency, which only its DevTools
//   protocol sets): the first words on the page, the game's title, the
//   page's own work from the last byte of its code to the title, the
//   answer to a command, and a pause of 3 units.
// - A long game of LONG_GAME commands (5,000 unless the environment says
//   otherwise) on the machine's own speed: the answer to a command and a
//   keystroke at command 1, at command 5,000 and at command 20,000, as far
//   as the game goes; and at each of those past the first, a reload, to the
//   story's end shown, to the prompt, and to the whole story in the page.
//
// Each figure is printed beside what it should be. Only the checks that
// hold on a machine busy with other work fail the run (status 1): the size,
// and times compared with other times of the same run, never a time alone.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { gzipSync } from 'node:zlib';
import {
  DESKTOP, ENGINE, PAUSE_PROMPT, SITE, TITLE,
  answer, command, launchBrowser, openPage, pauseUnit, serveSite, throughTitle, waitFor, walk, worldRooms,
} from './driver.mjs';
import { Unsupported } from './engines/facade.mjs';
import { brotli } from './serve.mjs';

const RUNS = 5;
// From the first room and back to it.
const COMMANDS = ['nord', 'guarda', 'prendi il messaggio', 'inventario', 'sud', 'guarda'];
// A round the long game goes through again and again, to where it began.
const ROUND = ['nord', 'guarda', 'sud', 'inventario'];
const LONG_GAME = Number(process.env.LONG_GAME || 5000);
// Where the long game is timed: the commands typed from there on.
const TIMED_AT = [...new Set([1, 5000, 20000, LONG_GAME].filter((at) => at <= LONG_GAME))].sort((a, b) => a - b);
const TIMED = 12;
// The untimed commands are handed to the page this many at a time: a
// script a driver runs has a deadline of its own.
const BATCH = 250;
const LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };

// What each figure should be, shown beside it; a machine busy with other
// work misses them now and then, so they do not fail the run.
const TARGETS = {
  words: 220, title: 620, answer: 50, painted: 16, reloadAt5000: 300, reloadAt20000: 1000,
};
// What does fail it: each compares times of one run.
const CHECKS = {
  size: 100 * 1024,
  // The answer and the keystroke at the long game's end, against its start
  // and one frame more: a time to the frame drawn is one frame longer
  // whenever the work is done just after a frame began.
  growth: 2,
  // The pause against the length the game asks for.
  pause: 0.05,
};

const failed = [];
function check(name, ok, shown) {
  console.log(`check: ${name}: ${shown}${ok ? '' : '  FAILS'}`);
  if (!ok) {
    failed.push(name);
  }
}

const ms = (value) => `${value.toFixed(1)} ms`;
const over = (value, target) => `${ms(value)} (target ${target} ms${value > target ? ', over it' : ''})`;
// What a wait for a function gave: Playwright's handle, or the value itself.
const valueOf = (handle) => (typeof handle?.jsonValue === 'function' ? handle.jsonValue() : handle);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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
check('the whole site, gzipped, within 100 KiB', size <= CHECKS.size, `${(size / 1024).toFixed(1)} KiB`);

// --- In the page, from its very start ---------------------------------------

// Notes, in `window.marks`, each time at the frame that shows it: the first
// words on the page; when the title reaches the story, and every text that
// does (with `arrivals`); for every Enter typed at the command line, its
// answer, and for every character, the character in the field, each from the
// key's own event. After a reload (`window.name` holding what the story was
// before it), when the story's end is shown again, when the prompt is back,
// and when the whole story is in the page again.
function noteTimes({ title, arrivals }) {
  const marks = { answers: [], keys: [], arrivals: [] };
  window.marks = marks;
  // One channel for every task: a channel made for each would be kept by
  // WebKit until its memory ran out.
  const queue = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => queue.shift()();
  const afterTask = (run) => {
    queue.push(run);
    channel.port2.postMessage(null);
  };
  // The frame asked for runs its callbacks, then is drawn; the task after
  // it runs once it is.
  const painted = (record) => requestAnimationFrame(() => afterTask(() => record(performance.now())));
  // Until `ready` holds at a frame; that frame's drawn time.
  const paintedWhen = (ready, record) => requestAnimationFrame(function frame() {
    if (ready()) {
      afterTask(() => record(performance.now()));
    } else {
      requestAnimationFrame(frame);
    }
  });
  // The time of a key's own event, where the engine gives it on the page's
  // clock.
  const since = (event) => (event.timeStamp > 0 && event.timeStamp <= performance.now() ? event.timeStamp : performance.now());

  paintedWhen(() => document.body && document.body.innerText.trim() !== '', (at) => { marks.words = at; });
  const [, length, tail] = window.name.match(/^bosco-measure:(\d+):(.*)$/s) ?? [];
  if (length !== undefined) {
    const reloaded = Number(length);
    window.name = '';
    const shown = () => document.getElementById('storia')?.textContent ?? '';
    paintedWhen(() => shown().endsWith(tail), (at) => { marks.story = at; });
    paintedWhen(() => shown().length >= reloaded, (at) => { marks.whole = at; });
    paintedWhen(() => window.bosco?.awaiting() === 'line', (at) => { marks.prompt = at; });
  }
  if (arrivals) {
    new MutationObserver((changes) => {
      const story = document.getElementById('storia');
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (story && story.contains(node) && node.textContent !== '') {
            const text = node.textContent;
            painted((at) => marks.arrivals.push({ at, text }));
            if (marks.title === undefined && text.includes(title)) {
              marks.title = null;
              painted((at) => { marks.title = at; });
            }
          }
        }
      }
    }).observe(document, { childList: true, subtree: true });
  }
  let typed = null;
  window.addEventListener('keydown', (event) => {
    if (window.bosco?.awaiting() !== 'line' || !event.isTrusted) {
      return;
    }
    const start = since(event);
    if (event.key === 'Enter') {
      // The answer is all there once the game waits again.
      const waits = window.bosco.waits();
      paintedWhen(() => window.bosco.waits() > waits, (at) => marks.answers.push(at - start));
    } else if (event.key.length === 1) {
      typed = start;
    }
  }, true);
  window.addEventListener('input', () => {
    if (typed !== null) {
      const start = typed;
      typed = null;
      painted((at) => marks.keys.push(at - start));
    }
  }, true);
}

const watched = (arrivals) => `(${noteTimes})(${JSON.stringify({ title: TITLE, arrivals })})`;

// The link throttled, where the engine's driver can.
async function throttled(page) {
  try {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', LINK);
    return true;
  } catch (error) {
    if (error instanceof Unsupported) {
      return false;
    }
    throw error;
  }
}

// Types `count` commands of the round, from `from` on, at the keyboard as a
// player does: each key, and each Enter, once the frame that shows what the
// one before did has been timed, and after a pause that falls anywhere in a
// frame. The median answer and the median keystroke, each to the frame that
// shows it. Typed back to back, a key came a few milliseconds after the
// frame before, and Chromium runs keys ahead of the task that reads the
// time of that frame: the figure was then the time the driver took to type,
// not the page's to draw.
async function typed(page, from, count) {
  const before = await page.evaluate(() => ({ answers: window.marks.answers.length, keys: window.marks.keys.length }));
  const counts = { ...before };
  let pauses = 0;
  const press = async (key, marks) => {
    await sleep(3 + ((pauses++ * 7) % 17));
    await page.keyboard.press(key);
    await page.waitForFunction(({ marks, wanted }) => window.marks[marks].length >= wanted, { marks, wanted: ++counts[marks] });
  };
  for (let i = from; i < from + count; ++i) {
    await waitFor(page, 'line');
    for (const letter of ROUND[i % ROUND.length]) {
      await press(letter, 'keys');
    }
    await press('Enter', 'answers');
  }
  const marks = await page.evaluate((from) => ({
    answers: window.marks.answers.slice(from.answers),
    keys: window.marks.keys.slice(from.keys),
  }), before);
  return { answer: median(marks.answers), keystroke: median(marks.keys) };
}

// Once the page has drawn what it was given and has had its rest, as it
// would between one command and the next: the length of one of its frames.
async function settled(page) {
  return page.evaluate(async () => {
    const frames = [];
    await new Promise((resolve) => requestAnimationFrame(function frame(at) {
      frames.push(at);
      if (frames.length < 31) {
        requestAnimationFrame(frame);
      } else {
        resolve();
      }
    }));
    const intervals = frames.slice(1).map((at, i) => at - frames[i]).sort((a, b) => a - b);
    return intervals[Math.floor(intervals.length / 2)];
  });
}

// Plays commands `from` to `to` (not included) as fast as the page takes
// them, each with its Enter, each answered; the page draws as it finds time.
async function untimed(page, from, to) {
  for (let batch = from; batch < to; batch += BATCH) {
    await page.evaluate(async ({ round, from, to }) => {
      const queue = [];
      const channel = new MessageChannel();
      channel.port1.onmessage = () => queue.shift()();
      const next = () => new Promise((resolve) => {
        queue.push(resolve);
        channel.port2.postMessage(null);
      });
      const field = document.getElementById('comando');
      for (let i = from; i < to; ++i) {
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
      channel.port1.close();
    }, { round: ROUND, from: batch, to: Math.min(batch + BATCH, to) });
  }
}

// A reload at a command prompt: the story's end shown again, the prompt
// back and the whole story in place, after navigation.
async function reload(page) {
  await page.evaluate(() => {
    const shown = document.getElementById('storia').textContent;
    window.name = `bosco-measure:${shown.length}:${shown.slice(-200)}`;
  });
  await page.reload();
  await page.waitForFunction(() => ['prompt', 'story', 'whole'].every((mark) => typeof window.marks[mark] === 'number'),
    undefined, { timeout: 60000 });
  return page.evaluate(() => ({ story: window.marks.story, prompt: window.marks.prompt, whole: window.marks.whole }));
}

const rooms = await worldRooms();
const site = await serveSite();
const browser = await launchBrowser();
const problems = [];
const runs = [];
let throttling = false;
const long = { at: [], reloads: [] };

try {
  for (let run = 0; run < RUNS; ++run) {
    const page = await openPage(browser, site, problems, DESKTOP);
    throttling = await throttled(page);
    await page.addInitScript(watched(true));
    await page.goto(site.url);
    await waitFor(page, 'key', 20000);
    await page.waitForFunction(() => typeof window.marks.title === 'number' && typeof window.marks.words === 'number');
    const loaded = await page.evaluate(() => {
      // The last byte of what the title needs: the page, its scripts, the game's code.
      const needed = performance.getEntriesByType('resource').filter((entry) => /\/(page|bosco)\.(js|wasm)$/.test(entry.name));
      const last = Math.max(performance.getEntriesByType('navigation')[0]?.responseEnd ?? 0, ...needed.map((entry) => entry.responseEnd));
      const code = needed.find((entry) => entry.name.endsWith('/bosco.wasm'));
      return { words: window.marks.words, title: window.marks.title, last, code: code?.responseEnd ?? NaN };
    });

    await throughTitle(page);
    const before = await page.evaluate(() => window.marks.answers.length);
    for (const typedCommand of COMMANDS) {
      await command(page, typedCommand);
    }
    await page.waitForFunction((count) => window.marks.answers.length >= count, before + COMMANDS.length);
    const answers = await page.evaluate((from) => window.marks.answers.slice(from), before);

    // The zombies' graveyard: north from there is a death, with a pause of
    // 3 units between "Niente da fare!" and the next pause prompt.
    for (const step of walk(rooms, 1, 21)) {
      await command(page, step);
    }
    await answer(page, 'line', async () => {
      await page.keyboard.type('nord');
      await page.keyboard.press('Enter');
    });
    const pause = await page.waitForFunction((prompt) => {
      const arrivals = window.marks.arrivals;
      const before = arrivals.find((a) => a.text.includes('Niente da fare!'));
      const after = before && arrivals.find((a) => a.at > before.at && a.text.includes(prompt));
      return after && after.at - before.at;
    }, PAUSE_PROMPT, { timeout: 10000 });
    const unit = await pauseUnit(page);
    runs.push({ ...loaded, work: loaded.title - loaded.last, answer: Math.max(...answers), pause: await valueOf(pause), unit });
    await page.context().close();
  }

  // The long game, in a page of its own on the machine's own link.
  const page = await openPage(browser, site, problems, DESKTOP);
  await page.addInitScript(watched(false));
  await page.goto(site.url);
  await throughTitle(page);
  let played = 0;
  const began = Date.now();
  for (const at of TIMED_AT) {
    await untimed(page, played, at - 1);
    // A long game takes minutes in some engines: where it stands.
    console.log(`at command ${at} after ${((Date.now() - began) / 1000).toFixed(0)} s`);
    const frame = await settled(page);
    long.at.push({ at, frame, ...(await typed(page, at - 1, TIMED)) });
    played = at - 1 + TIMED;
    if (at > 1) {
      long.reloads.push({ at, ...(await reload(page)) });
    }
  }
  long.played = (Date.now() - began) / 1000;
  long.lines = await page.evaluate(() => window.bosco.transcript().split('\n').length);
  await page.context().close();
} finally {
  await browser.close();
  site.server.close();
}

const list = (key) => runs.map((run) => run[key].toFixed(1)).join(', ');
const typical = (key) => median(runs.map((run) => run[key]));
const link = throttling ? `on ${LINK.downloadThroughput * 8 / 1e6} Mbit/s with ${LINK.latency} ms latency` : 'on the machine\'s own link (its driver throttles none)';
console.log(`\n${ENGINE}, loading: ${RUNS} runs, each in a fresh profile, ${link}; medians:`);
console.log(`  first words:          ${over(typical('words'), TARGETS.words)}  [${list('words')}]`);
console.log(`  the title:            ${over(typical('title'), TARGETS.title)}  [${list('title')}]`);
console.log(`  the code's last byte: ${ms(typical('code'))}; the page's own work from the last byte to the title: ${ms(typical('work'))}`);
console.log(`  an answer:            ${over(typical('answer'), TARGETS.answer)} (the slowest of ${COMMANDS.length} commands)  [${list('answer')}]`);
const wanted = 3 * runs[0].unit;
console.log(`  a 3-unit pause:       ${ms(typical('pause'))} (${wanted} ms wanted)  [${list('pause')}]`);

console.log(`\n${ENGINE}, a long game of ${LONG_GAME} commands (${long.lines} lines, played in ${long.played.toFixed(0)} s), medians of ${TIMED} commands typed:`);
for (const { at, answer: answered, keystroke } of long.at) {
  console.log(`  at command ${String(at).padStart(6)}: an answer ${over(answered, TARGETS.painted)}, a keystroke ${over(keystroke, TARGETS.painted)}`);
}
console.log(`  (frames of ${long.at.map(({ frame }) => ms(frame)).join(', ')})`);
for (const { at, story, prompt, whole } of long.reloads) {
  const target = at <= 5000 ? TARGETS.reloadAt5000 : TARGETS.reloadAt20000;
  console.log(`  a reload at command ${at}: the story's end shown at ${ms(story)}, the prompt at ${over(prompt, target)}, the whole story at ${ms(whole)}`);
}

// The checks: times against times of the same run.
console.log('');
const off = Math.abs(typical('pause') - wanted) / wanted;
check(`a 3-unit pause within ${CHECKS.pause * 100}% of its length`, off <= CHECKS.pause, `off by ${(off * 100).toFixed(1)}%`);
const first = long.at[0];
const last = long.at.at(-1);
if (last !== first) {
  const frame = Math.max(first.frame, last.frame);
  for (const figure of ['answer', 'keystroke']) {
    const growth = (last[figure] - frame) / first[figure];
    check(`${figure === 'answer' ? 'an answer' : 'a keystroke'} at command ${last.at} within ${CHECKS.growth} times one at command 1, and a frame`,
      growth <= CHECKS.growth, `${ms(last[figure])} against ${ms(first[figure])}, with frames of ${ms(frame)}`);
  }
}
if (throttling) {
  // Where the link is the slow part, as for a player on a phone's network,
  // the page speaks before the game's code is there, and makes less of a
  // wait of its own than the network does.
  check('the first words before the last byte of the game\'s code', typical('words') < typical('code'),
    `${ms(typical('words'))} against ${ms(typical('code'))}`);
  check('the page\'s own work to the title shorter than the wait for its last byte', typical('work') < typical('last'),
    `${ms(typical('work'))} against ${ms(typical('last'))}`);
}
if (problems.length > 0) {
  console.log(problems.join('\n'));
}
process.exit(failed.length > 0 || problems.length > 0 ? 1 : 0);
