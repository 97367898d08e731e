// Drives the site in a real browser the way a person plays it, and the
// native game through a pipe with the same keys: the browser test and the
// measuring script share it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test as nodeTest } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Unsupported } from './engines/facade.mjs';
import { serve } from './serve.mjs';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const SITE = path.resolve(process.env.BOSCO_SITE || path.join(ROOT, 'build-web', 'site'));
export const NATIVE = path.resolve(process.env.BOSCO_NATIVE || path.join(ROOT, 'build', 'bosco'));

export const TITLE = 'FUGA DAL BOSCO';
export const PAUSE_PROMPT = '- Premi <spazio> per continuare -';
export const PROMPT = 'Cosa devo fare ? ';
export const GAME_OVER = 'La partita è finita. Premi un tasto per cominciarne una nuova.';
export const SAVE_NAME = 'VARNO.SIT';
const DIRECTIONS = ['NORD', 'SUD', 'EST', 'OVEST', 'ALTO', 'BASSO'];

export const DESKTOP = { viewport: { width: 1280, height: 800 } };
export const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// The site on a free port of 127.0.0.1, through the server of `make serve`.
export async function serveSite(root = SITE) {
  const site = await serve({ root, port: 0 });
  return { ...site, origin: new URL(site.url).origin };
}

// Every folder this process or a browser it starts makes in TMPDIR goes
// into one of the process's own, so whatever is left there at the end is
// known to be ours, whatever else runs on the machine; it goes when the
// process does.
export const TEMPORARY = mkdtempSync(path.join(tmpdir(), 'bosco-run-'));
process.env.TMPDIR = TEMPORARY;
process.once('exit', () => rmSync(TEMPORARY, { recursive: true, force: true }));

// What the cases and the browsers have left in the process's own TMPDIR.
export function leftInTemporary() {
  return readdir(TEMPORARY);
}

// The engine the tests run in: BOSCO_ENGINE, chromium unless it names
// another module of engines/.
export const ENGINE = process.env.BOSCO_ENGINE || 'chromium';
const engine = await import(`./engines/${ENGINE}.mjs`);

// A headless browser of the engine; given a profile folder, one context
// kept there instead, with `options` for it.
export function launchBrowser(profile, options = {}) {
  return engine.launch(profile, options);
}

// `body` given a browser profile of its own, a folder with Chromium's
// `preferences` in it where there are any, removed however the case ends.
export async function inProfile(body, preferences = null) {
  const profile = await mkdtemp(path.join(tmpdir(), 'bosco-profile-'));
  try {
    if (preferences) {
      await mkdir(path.join(profile, 'Default'));
      await writeFile(path.join(profile, 'Default', 'Preferences'), JSON.stringify(preferences));
    }
    return await body(profile);
  } finally {
    await rm(profile, { recursive: true, force: true });
  }
}

// Every case has a deadline of its own: one that hangs fails after this
// long, what it opened is closed, and the next one runs.
export const CASE_MS = 120000;

export function test(name, body) {
  return nodeTest(name, { timeout: CASE_MS }, body);
}

// `close` run once, at the end of the case `t` or at its deadline,
// whichever comes first: a case stuck on a page that is closed under it
// fails at once rather than hold the browser.
export function closedWith(t, close) {
  let closing = null;
  const once = () => {
    closing ??= close();
    return closing;
  };
  t.signal.addEventListener('abort', () => once().catch(() => {}), { once: true });
  return once;
}

// Runs a test's body; what the engine's driver cannot do skips the test,
// saying what is missing.
export async function unlessUnsupported(t, body) {
  try {
    await body();
  } catch (error) {
    if (!(error instanceof Unsupported)) {
      throw error;
    }
    t.skip(`${ENGINE}: ${error.message}`);
  }
}

// For a case that needs a touch screen's coarse pointer: an engine whose
// driver can give a page none skips the case.
export async function touchScreen(page) {
  if (engine.TOUCH === false && !(await page.evaluate(() => matchMedia('(pointer: coarse)').matches))) {
    throw new Unsupported('a touch screen', engine.NO_TOUCH);
  }
}

// A page in a fresh profile of its own. Every page error, console error,
// failed request and request that leaves the site's origin (the service
// worker's included) goes into `problems`.
export async function openPage(browser, site, problems, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...DESKTOP, ...options }, site);
  context.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(site.origin + '/') && !url.startsWith(`blob:${site.origin}/`)) {
      problems.push(`request outside the site: ${url}`);
    }
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  // A request that the browser dropped because its document was left (the
  // icon still loading when the page is reloaded, in Firefox) failed no
  // one: each request is known by the document it was asked for.
  let documents = 0;
  const askedIn = new WeakMap();
  page.on('request', (request) => {
    askedIn.set(request, documents);
    if (isPageNavigation(request)) {
      ++documents;
    }
  });
  page.on('requestfailed', (request) => {
    const left = askedIn.has(request) && askedIn.get(request) < documents;
    if (!(left && ABORTED.test(request.failure()?.errorText))) {
      problems.push(`request failed: ${request.url()}`);
    }
  });
  return page;
}

// How each engine names a request it dropped itself.
const ABORTED = /^(net::ERR_ABORTED|NS_BINDING_ABORTED)$/;

// Whether a request is for the page's next document.
function isPageNavigation(request) {
  try {
    return request.isNavigationRequest() && !request.frame()?.parentFrame();
  } catch {
    return false; // a service worker's, with no frame
  }
}

// --- The story and the game's waits --------------------------------------

// The story's lines as the page shows them, wraps included where shown.
// After a reload, once the older chapters of a long story are in too.
export async function storyLines(page) {
  await page.waitForFunction(() => window.bosco?.whole?.() ?? true);
  return (await page.locator('#storia').innerText()).split('\n');
}

// The lines after the last prompt at which `typed` was typed.
export function answerTo(lines, typed) {
  const at = lines.lastIndexOf(PROMPT + typed);
  assert.notEqual(at, -1, `no prompt with "${typed}"`);
  return lines.slice(at + 1);
}

async function waits(page) {
  return page.evaluate(() => window.bosco.waits());
}

// Waits until the game waits for `awaited` ("line", "yes-no" or "key").
export async function waitFor(page, awaited, timeout = 10000) {
  await page.waitForFunction((wanted) => window.bosco?.awaiting() === wanted, awaited, { timeout, polling: 10 });
}

// Does `action` at a wait for `awaited` and returns once the game has taken
// the answer and waits again, so everything the answer printed is there.
export async function answer(page, awaited, action, timeout = 10000) {
  await waitFor(page, awaited, timeout);
  const before = await waits(page);
  await action();
  await page.waitForFunction((count) => window.bosco.waits() > count, before, { timeout, polling: 10 });
}

export const pressKey = (page, key = ' ') => answer(page, 'key', () => page.keyboard.press(key === ' ' ? 'Space' : key));
export const yesNo = (page, letter) => answer(page, 'yes-no', () => page.keyboard.press(letter));
export async function command(page, text) {
  await answer(page, 'line', async () => {
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
  });
}

// The length of one unit of the game's pauses, in milliseconds, as the game
// itself has it.
export async function pauseUnit(page) {
  return page.evaluate(() => window.bosco.pauseUnit());
}

// From a program start to its first command prompt.
export async function throughTitle(page) {
  await pressKey(page);
  await pressKey(page);
  await waitFor(page, 'line');
}

// One step of a game, as the page takes it and as a pipe takes it: a key
// (' ' the space bar, '' Enter), a typed line, or a yes/no answer.
export const key = (text) => ({ kind: 'key', text });
export const line = (text) => ({ kind: 'line', text });
export const reply = (text) => ({ kind: 'yes-no', text });

export async function play(page, steps) {
  for (const step of steps) {
    if (step.kind === 'key') {
      await pressKey(page, step.text === '' ? 'Enter' : step.text);
    } else if (step.kind === 'line') {
      await command(page, step.text);
    } else {
      await yesNo(page, step.text);
    }
  }
}

// The native game played through a pipe with the same steps, in a private
// directory: what it printed, and the saved game it left, if any.
export async function playPipe(steps) {
  assert.ok(existsSync(NATIVE), `no native game at ${NATIVE}: build it with make`);
  const directory = await mkdtemp(path.join(tmpdir(), 'bosco-web-'));
  try {
    const run = spawnSync(NATIVE, [], {
      cwd: directory,
      input: steps.map((step) => step.text + '\n').join(''),
      timeout: 60000,
    });
    assert.equal(run.status, 0, `the native game ended with ${run.status}: ${run.stderr}`);
    const save = path.join(directory, SAVE_NAME);
    return { output: run.stdout, save: existsSync(save) ? await readFile(save) : null };
  } finally {
    await rm(directory, { recursive: true, force: true });
  }
}

// --- The world, for walks -----------------------------------------------

// The rooms' descriptions and exits, from the world the game is built with.
export async function worldRooms() {
  const text = await readFile(path.join(ROOT, 'src', 'world', 'world.txt'), 'utf8');
  const section = text.slice(text.indexOf('\nFD\n') + 4, text.indexOf('\nFM\n'));
  return section.split('\n').map((row) => {
    const [, description, exits] = row.match(/^"(.*)", "(\d{12})"$/);
    return { description, exits: [0, 1, 2, 3, 4, 5].map((i) => Number(exits.slice(2 * i, 2 * i + 2))) };
  });
}

// The shortest walk between two rooms through their exits, as commands.
export function walk(rooms, from, to) {
  const previous = new Map([[from, null]]);
  const queue = [from];
  while (queue.length > 0) {
    const room = queue.shift();
    rooms[room - 1].exits.forEach((next, direction) => {
      if (next !== 0 && !previous.has(next)) {
        previous.set(next, { room, direction });
        queue.push(next);
      }
    });
  }
  assert.ok(previous.has(to), `no way from room ${from} to room ${to}`);
  const steps = [];
  for (let step = previous.get(to); step; step = previous.get(step.room)) {
    steps.unshift(DIRECTIONS[step.direction].toLowerCase());
  }
  return steps;
}

// "Sei " and the room's description, as one line of text.
export function roomLine(rooms, room) {
  return `Sei ${rooms[room - 1].description}.`;
}
