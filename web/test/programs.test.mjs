// Each program start is an instance of the game's code of its own: a death
// answered S, an end and the winning walk's end each end the instance, and
// the page starts another, from the title. The session goes on through them,
// also after a reload; a stop that nothing catches is said, not waited on.
import { describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import {
  DESKTOP, GAME_OVER, PROMPT, ROOT, key, line, openPage, play, playPipe, pressKey, reply, storyLines, test, throughTitle,
  unlessUnsupported, waitFor, walk,
} from '../driver.mjs';
import { ZOMBIE_GRAVEYARD, pageCases } from './page-cases.mjs';

const cases = pageCases();
const { pageTest } = cases;

const TITLE_KEYS = [key(' '), key(' ')];
// The walk that wins the game, kept in one file for every test of it.
const WINNING_WALK = (await readFile(path.join(ROOT, 'tests', 'data', 'winning-walk.txt'), 'utf8'))
  .split('\n').filter((typed) => typed !== '').map(line);
const transcript = (page) => page.evaluate(() => window.bosco.transcript());

describe('one program start, one instance of the game', () => {
  pageTest('a death answered S, FINE answered yes and the winning walk each start the next game, through a reload too', DESKTOP, async (page) => {
    // Three programs as a pipe plays them, each to its end; the page plays
    // them one after another, with its own end line and key between them.
    const died = [
      ...TITLE_KEYS, line('nord'), ...walk(cases.rooms, 2, ZOMBIE_GRAVEYARD).map(line), line('nord'), key(' '), reply('s'),
      ...TITLE_KEYS, line('prendi il messaggio'),
    ];
    const quit = [line('guarda'), line('fine'), reply('s')];
    const won = [...TITLE_KEYS, ...WINNING_WALK];
    const next = [...TITLE_KEYS, line('inventario')];
    const pipe = async (steps) => (await playPipe(steps)).output.toString('utf8');
    const first = await pipe([...died, ...quit]);
    // The page's end line, then, once its key is pressed, its line end.
    const own = (text) => text + GAME_OVER;

    await page.goto(cases.site.url);
    await play(page, died);
    await waitFor(page, 'line');
    // A reload at a prompt after the death starts the game there, and the
    // games after it from the title.
    const lines = await storyLines(page);
    await page.reload();
    await waitFor(page, 'line');
    assert.deepEqual(await storyLines(page), lines);
    const beforeQuit = (await pipe(died)).slice(0, -1);
    assert.equal(await transcript(page), beforeQuit);
    // Where no prompt is kept, the session is played again from its start,
    // through the death and into the next game's instance.
    await page.evaluate(() => {
      const head = JSON.parse(localStorage.getItem('bosco/sessione'));
      localStorage.setItem('bosco/sessione', JSON.stringify({ ...head, prompts: [] }));
    });
    await page.reload();
    await waitFor(page, 'line');
    assert.equal(await transcript(page), beforeQuit);
    assert.equal(await page.evaluate(() => window.bosco.replayed()), died.length);

    await play(page, quit);
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'key');
    assert.equal(await transcript(page), own(first));
    await pressKey(page, 'x');
    await play(page, won);
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'key');
    const both = own(first) + '\n' + own(await pipe(won));
    assert.equal(await transcript(page), both);
    await pressKey(page, ' ');
    await play(page, next);
    await waitFor(page, 'line');
    const last = await pipe(next);
    assert.ok(last.endsWith(PROMPT + '\n'));
    assert.equal(await transcript(page), both + '\n' + last.slice(0, -1));
    assert.equal((await storyLines(page)).filter((shown) => shown === GAME_OVER).length, 2);
  });

  // What nothing in the game's code catches reaches the page as a throw out
  // of one of its calls to the page, as a C++ throw does: planted here in
  // every such call, at the game's start or at a command.
  const PLANT = () => {
    for (const name of ['instantiate', 'instantiateStreaming']) {
      const original = WebAssembly[name];
      WebAssembly[name] = (source, imports) => {
        for (const [call, body] of Object.entries(imports.a)) {
          if (typeof body === 'function') {
            imports.a[call] = (...values) => {
              if (window.plantedFault) {
                window.plantedFault = false;
                throw 4096;
              }
              return body(...values);
            };
          }
        }
        return original.call(WebAssembly, source, imports);
      };
    }
  };
  const FAULTS = [
    { where: 'at the start', before: true, play: () => {} },
    {
      where: 'at a command',
      before: false,
      play: async (page) => {
        await throughTitle(page);
        await page.evaluate(() => { window.plantedFault = true; });
        await page.keyboard.type('guarda');
        await page.keyboard.press('Enter');
      },
    },
  ];
  for (const fault of FAULTS) {
    // What the engine logs is read once the page has gone: WebKit's driver
    // hands it over only then.
    test(`an uncaught throw ${fault.where} stops the game, and the page says so`, (t) => unlessUnsupported(t, async () => {
      const problems = [];
      const page = await openPage(cases.browser, cases.site, problems, DESKTOP);
      try {
        await page.addInitScript(PLANT);
        if (fault.before) {
          await page.addInitScript(() => { window.plantedFault = true; });
        }
        await page.goto(cases.site.url);
        await fault.play(page);
        await page.waitForFunction(() => /si è fermato per un errore interno/.test(document.getElementById('storia').textContent));
        assert.match(await page.locator('#storia .avviso').textContent(), /^Il gioco si è fermato per un errore interno\. Ricarica la pagina per ricominciare\. Riprova$/);
        assert.equal(await page.evaluate(() => window.bosco.awaiting()), null);
      } finally {
        await page.context().close();
      }
      // Logged by the page, and by some engines as the throw it is; nothing
      // else went wrong.
      assert.ok(problems.includes('console error: bosco: the game stopped: an uncaught C++ exception (at 4096)'), problems.join('\n'));
      assert.deepEqual(problems.filter((problem) => !/\b4096\b/.test(problem)), []);
    }));
  }
});
