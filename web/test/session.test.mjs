// The game in progress outlasts the tab, the browser and a second tab, and
// keeping it costs an answer the same late in a long game as at its start.
import { describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import {
  DESKTOP, ENGINE, PROMPT, answer, answerTo, command, inProfile, launchBrowser, pressKey, storyLines, test, throughTitle,
  unlessUnsupported, waitFor,
} from '../driver.mjs';
import { pageCases, paste } from './page-cases.mjs';

const cases = pageCases();
const { pageTest, start } = cases;
const AWAY = "La partita continua in un'altra scheda.";

// The typed commands a story shows, in order.
const typedCommands = (lines) => lines.filter((shown) => shown.startsWith(PROMPT) && shown !== PROMPT).map((shown) => shown.slice(PROMPT.length));

// The story, and the entry typed but not sent.
async function where(page) {
  return { lines: await storyLines(page), entry: await page.locator('#comando').inputValue() };
}

describe('the game kept', () => {
  // A new tab of the site finds the game too, as the next case shows: what
  // a tab keeps for itself alone is gone with it.
  test('a game goes on where it stood, the entry typed too, after its browser was closed', (t) => unlessUnsupported(t, async () => {
    if (ENGINE === 'webkit') {
      t.skip('webkit: every session of WebKitWebDriver has a passing profile of its own, gone when the browser closes');
      return;
    }
    await inProfile(async (profile) => {
      let context = await launchBrowser(profile, DESKTOP);
      let page = await context.newPage();
      await start(page);
      await command(page, 'nord');
      await command(page, 'prendi il messaggio');
      await page.keyboard.type('leggi il mes');
      const before = await where(page);
      await context.close();
      context = await launchBrowser(profile, DESKTOP);
      try {
        page = await context.newPage();
        await page.goto(cases.site.url);
        await waitFor(page, 'line');
        assert.deepEqual(await where(page), before);
        await page.keyboard.type('saggio');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => window.bosco.transcript().includes('leggi il messaggio\n'));
      } finally {
        await context.close();
      }
    });
  }));

  pageTest('two tabs play one game: the second takes it on, the first stops and can take it back', DESKTOP, async (first) => {
    await start(first);
    await command(first, 'nord');
    const story = await storyLines(first);
    const second = await first.context().newPage();
    await second.goto(cases.site.url);
    await waitFor(second, 'line');
    assert.deepEqual(await storyLines(second), story);
    await first.waitForFunction((away) => document.getElementById('storia').innerText.includes(away), AWAY);
    assert.equal(await first.evaluate(() => [window.bosco.awaiting(), document.getElementById('comando').hidden].join()), ',true');
    // Keys in the first tab change nothing of the game.
    await first.keyboard.type('sud\n');
    await command(second, 'prendi il messaggio');
    await first.click('.avviso button');
    await waitFor(first, 'line');
    const lines = await storyLines(first);
    assert.deepEqual(typedCommands(lines), ['nord', 'prendi il messaggio']);
    await second.waitForFunction((away) => document.getElementById('storia').innerText.includes(away), AWAY);
  });

  pageTest('an answer late in a long game writes no more to the storage than one at its start', DESKTOP, async (page) => {
    await start(page);
    await page.evaluate(() => {
      window.written = 0;
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (name, value) {
        window.written += name.length + String(value).length;
        return setItem.call(this, name, value);
      };
    });
    const writes = async (typed) => {
      await page.evaluate(() => { window.written = 0; });
      await command(page, typed);
      return page.evaluate(() => window.written);
    };
    const early = await writes('guarda');
    const commands = 600;
    await answer(page, 'line', () => paste(page, 'nord\nsud\n'.repeat(commands / 2)), 60000);
    await page.waitForFunction((typed) => window.bosco.transcript().split('\n').length > typed * 3, commands, { timeout: 60000 });
    await page.waitForFunction(() => document.getElementById('comando').value === '' && window.bosco.awaiting() === 'line');
    const late = await writes('guarda');
    const session = await page.evaluate(() => Object.keys(localStorage).reduce((sum, name) => sum + localStorage.getItem(name).length, 0));
    assert.ok(late < 2 * early + 4096 && late * 4 < session, `${early} bytes written at the start, ${late} late, ${session} kept`);
  });

  pageTest('a reload of a long game shows its story at once and starts at its last prompt, playing nothing again', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    await command(page, 'prendi il messaggio');
    // A few thousand commands more, put straight into the kept session: the
    // next load plays them from the last prompt it has a state of.
    const commands = 3000;
    await page.evaluate((count) => {
      const key = 'bosco/sessione';
      const head = JSON.parse(localStorage.getItem(key));
      const events = [];
      for (let part = 0; part < head.parts; ++part) {
        events.push(...JSON.parse(localStorage.getItem(`${key}/${part}`)));
      }
      events.length = head.length;
      for (let i = 0; i < count; i += 2) {
        events.push('sud', 'nord');
      }
      for (let part = 0; part * 100 < events.length; ++part) {
        localStorage.setItem(`${key}/${part}`, JSON.stringify(events.slice(part * 100, (part + 1) * 100)));
      }
      localStorage.setItem(key, JSON.stringify({ ...head, parts: Math.ceil(events.length / 100), length: events.length }));
    }, commands);
    await page.reload();
    await waitFor(page, 'line', 60000);
    assert.ok(await page.evaluate(() => window.bosco.replayed()) >= commands);
    // The whole story, as the page has it: the chapters out of view are not
    // laid out, and so not in its rendered text.
    const story = () => page.evaluate(() => window.bosco.transcript());
    const played = await story();
    assert.equal(typedCommands(played.split('\n')).length, commands + 2);
    // What the page holds, chapter by chapter, and whether the field is in
    // the view: the older chapters go back in after the prompt, above it.
    const shown = () => page.evaluate(() => [...document.getElementById('storia').children].map((chapter) => chapter.textContent));
    const inView = async () => {
      const { top, bottom, view } = await page.evaluate(() => {
        const box = document.getElementById('comando').getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, view: window.innerHeight };
      });
      assert.ok(top >= 0 && bottom <= view, `the field at ${top} to ${bottom} px in a view of ${view}`);
    };
    const chapters = await shown();
    assert.ok(chapters.length > 3, `${chapters.length} chapters`);
    await page.reload();
    await waitFor(page, 'line');
    assert.equal(await page.evaluate(() => window.bosco.replayed()), 0);
    assert.equal(await story(), played);
    await inView();
    await page.waitForFunction(() => window.bosco.whole(), undefined, { timeout: 20000 });
    assert.deepEqual(await shown(), chapters);
    await inView();
    // The game goes on from the state it had, the message still carried.
    await command(page, 'inventario');
    assert.ok(answerTo(await storyLines(page), 'inventario').some((shown) => /^- .*messaggio/.test(shown)));
    await command(page, 'sud');
    assert.deepEqual(typedCommands(await storyLines(page)).slice(-3), ['nord', 'inventario', 'sud']);
  });

  // A session kept by another version of the game, with a replay that no
  // longer fits it: the game goes on from the state at its last prompt, or,
  // where the new game cannot read even that, the page says so and offers
  // it as a save before anything is lost.
  const NEW_VERSIONS = [
    { name: 'goes on from the state at its last prompt', readable: true },
    // Of a game with one object fewer than this one.
    { name: 'that cannot read the state offers it as a save first', readable: false },
  ];
  for (const { name, readable } of NEW_VERSIONS) {
    pageTest(`a new version ${name}`, DESKTOP, async (page) => {
      await start(page);
      await command(page, 'nord');
      await command(page, 'prendi il messaggio');
      const before = await page.evaluate(() => window.bosco.transcript());
      const kept = await page.evaluate((read) => {
        const key = 'bosco/sessione';
        const head = JSON.parse(localStorage.getItem(key));
        const last = head.prompts.at(-1);
        if (!read) {
          last.state = last.state.slice(last.state.indexOf('\n') + 1);
        }
        localStorage.setItem(key, JSON.stringify({ ...head, game: 'another' }));
        // Events this game cannot play again: files read where it waits.
        localStorage.setItem(`${key}/0`, JSON.stringify(Array(head.length).fill({ read: null })));
        return { state: last.state, head: localStorage.getItem(key) };
      }, readable);
      await page.reload();
      if (readable) {
        await waitFor(page, 'line');
        assert.equal(await page.evaluate(() => window.bosco.replayed()), 0);
        assert.equal(await page.evaluate(() => window.bosco.transcript()), before);
        assert.match(await page.locator('#esito').textContent(), /la partita continua/);
        await command(page, 'inventario');
        assert.ok(answerTo(await storyLines(page), 'inventario').some((shown) => /^- .*messaggio/.test(shown)));
        // Kept from then on as this version's game.
        await page.reload();
        await waitFor(page, 'line');
        assert.equal(await page.evaluate(() => window.bosco.replayed()), 0);
        assert.deepEqual(typedCommands(await storyLines(page)), ['nord', 'prendi il messaggio', 'inventario']);
        return;
      }
      await page.waitForFunction(() => /non riesce a riprendere/.test(document.getElementById('storia').textContent));
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('.avviso button:text-is("Scarica la partita")')]);
      assert.equal(download.suggestedFilename(), 'VARNO.SIT');
      assert.equal((await readFile(await download.path())).toString('latin1'), kept.state);
      assert.equal(await page.evaluate(() => localStorage.getItem('bosco/sessione')), kept.head);
      await page.click('.avviso button:text-is("Comincia una nuova partita")');
      await throughTitle(page);
      assert.deepEqual(typedCommands(await storyLines(page)), []);
    });
  }

  pageTest('a storage that takes no more is said at once, while SALVA can still be tried', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    await page.evaluate(() => {
      Storage.prototype.setItem = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
    await command(page, 'guarda');
    assert.match(await page.locator('#esito').textContent(), /non ha più spazio.*SALVA/);
    await command(page, 'sud');
    assert.ok((await storyLines(page)).includes(PROMPT + 'sud'));
  });

  pageTest('a story the storage takes no more of leaves the answers kept, to be played again', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    await page.evaluate(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (name, value) {
        if (name.includes('/storia/')) {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        }
        return setItem.call(this, name, value);
      };
    });
    await command(page, 'prendi il messaggio');
    assert.equal(await page.locator('#esito').textContent(), '');
    await page.reload();
    await waitFor(page, 'line');
    assert.ok(await page.evaluate(() => window.bosco.replayed()) > 0);
    assert.deepEqual(typedCommands(await storyLines(page)), ['nord', 'prendi il messaggio']);
  });

  pageTest('"Nuova partita" asks first: No goes on with the game, Sì starts a new one', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    for (const no of [(p) => p.keyboard.press('n'), (p) => p.keyboard.press('Escape'), (p) => p.click('#conferma button:text-is("No")')]) {
      await page.click('#nuova');
      assert.equal(await page.locator('#conferma').isVisible(), true);
      await no(page);
      assert.equal(await page.locator('#conferma').isVisible(), false);
      await command(page, 'guarda');
    }
    assert.deepEqual(typedCommands(await storyLines(page)), ['nord', 'guarda', 'guarda', 'guarda']);
    await page.click('#nuova');
    await page.click('#conferma button:text-is("Sì")');
    await pressKey(page, ' ');
    assert.equal((await storyLines(page)).filter((shown) => shown.startsWith(PROMPT)).length, 0);
  });
});
