// Drives the site in a real Chromium the way a person plays it: the browser
// test and the measuring script share it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const SITE = path.resolve(process.env.BOSCO_SITE || path.join(ROOT, 'build-web', 'site'));

export const TITLE = 'FUGA DAL BOSCO';
export const PAUSE_PROMPT = '- Premi <spazio> per continuare -';
export const PROMPT = 'Cosa devo fare ? ';
export const GAME_OVER = 'La partita è finita. Premi un tasto per cominciarne una nuova.';
const DIRECTIONS = ['NORD', 'SUD', 'EST', 'OVEST', 'ALTO', 'BASSO'];
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

function chromiumPath() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on the PATH; set CHROMIUM');
}

// A static file server of our own on a free port, like any the site may be
// put on; resolves to the server and the site's address.
export function serveSite() {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(SITE, name === '/' ? 'index.html' : name);
    try {
      if (!file.startsWith(SITE + path.sep)) {
        throw new Error('outside the site');
      }
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
    ],
  });
}

// A page in a fresh profile; every page error, console error or failed
// request goes into `problems`.
export async function openPage(browser, problems) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  return page;
}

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

// The lines of text the widget holds, scrollback included.
export function screenLines(page) {
  return page.evaluate(() => {
    const buffer = window.boscoTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) {
      lines.push(buffer.getLine(y).translateToString(true));
    }
    return lines;
  });
}

export function countOf(lines, text) {
  return lines.filter((line) => line.includes(text)).length;
}

// Waits until `text` shows on `count` lines of the session.
export async function waitForLines(page, text, count = 1, timeout = 10000) {
  await page.waitForFunction(
    ([wanted, times]) => {
      const buffer = window.boscoTerminal.buffer.active;
      let seen = 0;
      for (let y = 0; y < buffer.length; ++y) {
        if (buffer.getLine(y).translateToString(true).includes(wanted)) {
          ++seen;
        }
      }
      return seen >= times;
    },
    [text, count],
    { timeout, polling: 10 },
  );
}

// Waits until the cursor stands on a line that reads `text`; its row in the
// whole session.
async function waitForCursorLine(page, text) {
  const row = await page.waitForFunction(
    (wanted) => {
      const buffer = window.boscoTerminal.buffer.active;
      const y = buffer.baseY + buffer.cursorY;
      return buffer.getLine(y).translateToString(true).trimEnd() === wanted.trimEnd() ? y + 1 : 0;
    },
    text,
    { timeout: 10000, polling: 10 },
  );
  return (await row.jsonValue()) - 1;
}

// Waits for the pause prompt, presses the space bar and waits until the game
// has taken it: the cursor leaves the prompt's row.
export async function pressSpace(page) {
  const row = await waitForCursorLine(page, PAUSE_PROMPT);
  await page.keyboard.press('Space');
  await page.waitForFunction(
    (y) => {
      const buffer = window.boscoTerminal.buffer.active;
      return buffer.baseY + buffer.cursorY !== y;
    },
    row,
    { timeout: 10000, polling: 10 },
  );
}

// From the title of a program start to its first command prompt.
export async function throughTitle(page) {
  await pressSpace(page);
  await pressSpace(page);
  await waitForCursorLine(page, PROMPT);
}

// Types a command and waits for the next prompt, so its answer is all there.
export async function command(page, text) {
  const prompts = countOf(await screenLines(page), PROMPT.trimEnd());
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await waitForLines(page, PROMPT.trimEnd(), prompts + 1);
}

// The lines after the last prompt at which `typed` was typed.
export function answerTo(lines, typed) {
  const at = lines.lastIndexOf(PROMPT + typed);
  assert.notEqual(at, -1, `no prompt with "${typed}"`);
  return lines.slice(at + 1);
}

// The lines with which `room` is shown: "Sei " and its description, broken
// after every 80th column.
export function roomLines(rooms, room) {
  const shown = `Sei ${rooms[room - 1].description}.`;
  const lines = [];
  for (let at = 0; at < shown.length; at += 80) {
    lines.push(shown.slice(at, at + 80).trimEnd());
  }
  return lines;
}

// Starts recording the time at which the line `before` first reaches the
// screen, and then the time at which a line `after` follows it; read the
// time between them with pauseBetween.
export async function watchPause(page, before, after) {
  await page.evaluate(
    ([first, second]) => {
      const marks = {};
      window.pauseMarks = marks;
      const watcher = window.boscoTerminal.onWriteParsed(() => {
        const now = performance.now();
        const buffer = window.boscoTerminal.buffer.active;
        for (let y = Math.max(0, buffer.length - 100); y < buffer.length; ++y) {
          const line = buffer.getLine(y).translateToString(true);
          if (marks.before === undefined && line === first) {
            marks.before = now;
            marks.line = y;
          } else if (marks.before !== undefined && y > marks.line && line === second) {
            marks.after = now;
            watcher.dispose();
            return;
          }
        }
      });
    },
    [before, after],
  );
}

// Milliseconds between the two lines that watchPause watched for.
export async function pauseBetween(page) {
  await page.waitForFunction(() => window.pauseMarks.after !== undefined, null, { timeout: 10000 });
  const marks = await page.evaluate(() => window.pauseMarks);
  return marks.after - marks.before;
}
