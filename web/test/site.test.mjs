// The site in a real Chromium, played as a person would, with key presses.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '..', '..');
const SITE = process.env.BOSCO_SITE || path.join(ROOT, 'build-web', 'site');
const SCREENSHOT = path.join(ROOT, 'build-web', 'screenshot.png');

const TITLE = 'FUGA DAL BOSCO';
const PAUSE_PROMPT = '- Premi <spazio> per continuare -';
const PROMPT = 'Cosa devo fare ? ';
const GAME_OVER = 'La partita è finita. Premi un tasto per cominciarne una nuova.';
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

// A static file server of our own, like any the site may be put on.
function serveSite() {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(SITE, name === '/' ? 'index.html' : name);
    try {
      if (!file.startsWith(SITE + path.sep)) {
        throw new Error('outside');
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
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The rooms' descriptions and exits, from the world the game is built with.
async function worldRooms() {
  const source = await readFile(path.join(ROOT, 'src', 'world', 'WorldData.cpp'), 'utf8');
  const section = source.slice(source.indexOf('\nFD\n') + 4, source.indexOf('\nFM\n'));
  return section.split('\n').map((row) => {
    const [, description, exits] = row.match(/^"(.*)", "(\d{12})"$/);
    return { description, exits: [0, 1, 2, 3, 4, 5].map((i) => Number(exits.slice(2 * i, 2 * i + 2))) };
  });
}

// The shortest walk between two rooms through the exits, as commands.
function walk(rooms, from, to) {
  const previous = new Map([[from, null]]);
  const queue = [from];
  while (queue.length > 0) {
    const room = queue.shift();
    if (room === to) {
      break;
    }
    rooms[room - 1].exits.forEach((next, direction) => {
      if (next !== 0 && !previous.has(next)) {
        previous.set(next, { room, direction });
        queue.push(next);
      }
    });
  }
  const steps = [];
  for (let step = previous.get(to); step; step = previous.get(step.room)) {
    steps.unshift(DIRECTIONS[step.direction]);
  }
  return steps;
}

// The lines of text the widget holds, scrollback included.
function screenLines(page) {
  return page.evaluate(() => {
    const buffer = window.boscoTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) {
      lines.push(buffer.getLine(y).translateToString(true));
    }
    return lines;
  });
}

function countOf(lines, text) {
  return lines.filter((line) => line.includes(text)).length;
}

// Waits until `text` shows on `count` lines of the session.
async function waitForLines(page, text, count = 1, timeout = 10000) {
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

// Types a command and waits for the next prompt, so its answer is all there.
async function command(page, text) {
  const prompts = countOf(await screenLines(page), PROMPT.trimEnd());
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await waitForLines(page, PROMPT.trimEnd(), prompts + 1);
}

// The lines after the last prompt that holds `typed`.
function answerTo(lines, typed) {
  const at = lines.lastIndexOf(PROMPT + typed);
  assert.notEqual(at, -1, `no prompt with "${typed}"`);
  return lines.slice(at + 1);
}

async function pressSpaceAt(page, promptCount) {
  await waitForLines(page, PAUSE_PROMPT, promptCount);
  await page.keyboard.press('Space');
}

describe('the web edition', () => {
  let server;
  let browser;
  let page;
  let url;
  let rooms;
  let pauses = 0; // pause prompts shown so far in this page's session
  const problems = [];

  // From the title to the first prompt of a new program start.
  async function throughTitle() {
    await waitForLines(page, '- Premi <spazio>', pauses + 1);
    await pressSpaceAt(page, ++pauses);
    await pressSpaceAt(page, ++pauses);
    await waitForLines(page, 'Sei in un bosco sconosciuto.', 1);
  }

  before(async () => {
    rooms = await worldRooms();
    server = await serveSite();
    url = `http://127.0.0.1:${server.address().port}/`;
    browser = await chromium.launch({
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
    page = await browser.newPage({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') {
        problems.push(`console error: ${message.text()}`);
      }
    });
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  });

  after(async () => {
    if (page) {
      await page.screenshot({ path: SCREENSHOT });
    }
    await browser?.close();
    server?.close();
    assert.deepEqual(problems, []);
  });

  test('the title and the introduction come up, with their accents', async (t) => {
    await page.goto(url);
    await waitForLines(page, TITLE);
    const untilTitle = await page.evaluate(() => performance.now());
    t.diagnostic(`from navigation to the title: ${Math.round(untilTitle)} ms`);
    assert.ok(untilTitle < 4000, `the title took ${untilTitle} ms`);
    await waitForLines(page, PAUSE_PROMPT);
    const lines = await screenLines(page);
    assert.ok(lines.includes('Un attimo di pazienza...'));
    assert.ok(lines.some((line) => line.startsWith('Il bosco è buio e freddo.')));
    assert.ok(lines.some((line) => line.startsWith('Per quanto ti sforzi non riesci a ricordare')));
    assert.ok(lines.some((line) => line.startsWith("Nella tua mente c'è")));
  });

  test('at the pause prompt only the space bar goes on', async () => {
    const before = await screenLines(page);
    for (const key of ['a', 'Enter', 'F1', 'ArrowUp', 'Escape']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.type('è');
    await page.waitForTimeout(300);
    assert.deepEqual(await screenLines(page), before);
    pauses = 1;
    await page.keyboard.press('Space');
    await waitForLines(page, 'Un rumore ti riscuote.');
    await waitForLines(page, 'Sarà meglio andare via da questo luogo.');
    await pressSpaceAt(page, ++pauses);
    await waitForLines(page, 'Sei in un bosco sconosciuto.');
  });

  test('a command typed with Backspace, and Ctrl-C, which stays the browser\'s', async () => {
    await page.keyboard.type('nordx');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Control+c');
    await command(page, '');
    const answer = answerTo(await screenLines(page), 'nord');
    assert.deepEqual(answer.slice(0, 4), ['', '', 'Sei ad un bivio.', 'Vedo un messaggio accartocciato.']);
  });

  test('a game saved before a reload is restored by RIPRENDI after it', async () => {
    await command(page, 'prendi il messaggio');
    assert.deepEqual(answerTo(await screenLines(page), 'prendi il messaggio').slice(0, 2), ['', 'Fatto.']);
    await command(page, 'salva');
    assert.ok(!answerTo(await screenLines(page), 'salva').some((line) => line.startsWith('-')));

    await page.reload();
    pauses = 0;
    await throughTitle();
    await command(page, 'riprendi');
    const restored = answerTo(await screenLines(page), 'riprendi');
    assert.equal(restored[2], 'Sei ad un bivio.');
    assert.ok(!restored.includes('Vedo un messaggio accartocciato.'));
    await command(page, 'inventario');
    assert.ok(answerTo(await screenLines(page), 'inventario').some((line) => line.includes('un messaggio accartocciato')));
  });

  test('a save that the browser storage refuses is reported as a failed save', async () => {
    await page.evaluate(() => {
      window.grantedTransaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = () => {
        throw new DOMException('no room left', 'QuotaExceededError');
      };
    });
    await command(page, 'salva');
    await page.evaluate(() => {
      IDBDatabase.prototype.transaction = window.grantedTransaction;
    });
    assert.ok(answerTo(await screenLines(page), 'salva').includes('- Non riesco a salvare la partita.'));
  });

  test('room 21 breaks at column 80, and its pause lasts 3 units', async (t) => {
    const path21 = walk(rooms, 2, 21);
    assert.ok(path21.length > 0);
    for (const step of path21) {
      await command(page, step.toLowerCase());
    }
    const shown = `Sei ${rooms[20].description}.`;
    const expected = [];
    for (let at = 0; at < shown.length; at += 80) {
      expected.push(shown.slice(at, at + 80).trimEnd());
    }
    assert.ok(expected.length >= 3);
    const answer = answerTo(await screenLines(page), path21.at(-1).toLowerCase());
    assert.deepEqual(answer.slice(2, 2 + expected.length), expected);

    // The times at which the lines before and after the zombies' pause came.
    await page.evaluate(() => {
      window.pauseMarks = {};
      const marks = window.pauseMarks;
      window.boscoTerminal.onWriteParsed(() => {
        const buffer = window.boscoTerminal.buffer.active;
        for (let y = Math.max(0, buffer.length - 40); y < buffer.length; ++y) {
          const line = buffer.getLine(y).translateToString(true);
          if (line === 'cominciano a divorarti.' && marks.before === undefined) {
            marks.before = performance.now();
          }
          if (line === 'Ma non per molto.' && marks.after === undefined) {
            marks.after = performance.now();
          }
        }
      });
    });
    await page.keyboard.type('nord');
    await page.keyboard.press('Enter');
    await pressSpaceAt(page, ++pauses);
    const marks = await page.evaluate(() => window.pauseMarks);
    const pause = marks.after - marks.before;
    t.diagnostic(`a pause of 3 units: ${pause.toFixed(1)} ms`);
    assert.ok(Math.abs(pause - 2812.5) <= 50, `the pause took ${pause} ms`);

    // The dead game's replay starts the program over, title and all.
    await waitForLines(page, 'Vuoi giocare ancora ? ');
    const titles = countOf(await screenLines(page), TITLE);
    await page.keyboard.type('s');
    await page.keyboard.press('Enter');
    await waitForLines(page, TITLE, titles + 1);
    await throughTitle();
  });

  test('after a quit, a key starts a new game from the wait line', async () => {
    await page.keyboard.type('fine');
    await page.keyboard.press('Enter');
    await waitForLines(page, 'Vuoi smettere di giocare ? ');
    await page.keyboard.type('s');
    await page.keyboard.press('Enter');
    await waitForLines(page, GAME_OVER);
    let lines = await screenLines(page);
    assert.equal(lines.filter((line) => line !== '').at(-1), GAME_OVER);
    const waits = countOf(lines, 'Un attimo di pazienza...');
    await page.keyboard.press('x');
    await waitForLines(page, 'Un attimo di pazienza...', waits + 1);
    await throughTitle();
    lines = await screenLines(page);
    assert.equal(countOf(lines, GAME_OVER), 1);
  });

  test('the reading aids never type into the game', async () => {
    await page.click('#lettore');
    assert.equal(await page.evaluate(() => window.boscoTerminal.options.screenReaderMode), true);
    await command(page, 'guarda');
    assert.ok(answerTo(await screenLines(page), 'guarda').length > 0);
    await page.click('#lettore');
    assert.equal(await page.evaluate(() => window.boscoTerminal.options.screenReaderMode), false);
  });

  test('the transcript holds what the screen showed, as plain text', async () => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#trascrizione')]);
    const text = await readFile(await download.path(), 'utf8');
    assert.ok(!text.includes('\x1b'));
    const lines = text.split('\n');
    assert.deepEqual(lines.slice(0, -1), (await screenLines(page)).slice(0, lines.length - 1));
    assert.ok(lines.includes('Sei ad un bivio.'));
    assert.ok(lines.includes(`Sei ${rooms[20].description}.`.slice(0, 80)));
    assert.ok(lines.includes(GAME_OVER));
    assert.notEqual(lines.at(-2), '');
  });
});
