// What the page says is seen and heard: a control's message outside a
// folded menu, in a status region; a restored story not announced again;
// and at every wait the keys on a text field, which a screen reader's
// browse mode leaves them to.
import { describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  DESKTOP, PROMPT, answer, command, pressKey, storyLines, waitFor, yesNo,
} from '../driver.mjs';
import { NARROW, pageCases } from './page-cases.mjs';

const cases = pageCases();
const { pageTest, start } = cases;

// Where an element is drawn, in the window: null when it is not drawn.
const boxOf = (page, selector) => page.evaluate((wanted) => {
  const element = document.querySelector(wanted);
  const box = element.getClientRects().length > 0 && element.getBoundingClientRect();
  return box && { top: box.top, bottom: box.bottom, left: box.left, right: box.right, width: box.width, height: box.height };
}, selector);

describe('messages seen and heard', () => {
  // Each control of the folded menu that says something, and what.
  const MESSAGES = [
    { name: 'Scarica la partita salvata', said: /nessuna partita salvata/, use: (page) => page.click('#scarica') },
    {
      name: 'Scarica la trascrizione',
      said: /Trascrizione scaricata/,
      use: (page) => Promise.all([page.waitForEvent('download'), page.click('#trascrizione')]),
    },
    {
      name: 'Carica una partita salvata',
      said: /non è una partita salvata/,
      use: async (page) => {
        const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#carica')]);
        await chooser.setFiles({ name: 'VARNO.SIT', mimeType: 'application/octet-stream', buffer: Buffer.from('non una partita') });
      },
    },
  ];
  for (const { name, said, use } of MESSAGES) {
    pageTest(`on a phone, what "${name}" says is in view with the menu folded, in a status region`, NARROW, async (page) => {
      await start(page);
      for (const typed of ['nord', 'sud', 'nord', 'sud', 'guarda']) {
        await command(page, typed);
      }
      await page.click('#menu');
      await use(page);
      await page.waitForFunction(() => document.getElementById('esito').textContent !== '');
      assert.match(await page.locator('#esito').textContent(), said);
      assert.equal(await page.locator('#esito').getAttribute('role'), 'status');
      assert.equal(await page.locator('#scarica').isVisible(), false);
      const shown = await boxOf(page, '#esito');
      assert.ok(shown && shown.height > 0 && shown.top >= 0 && shown.bottom <= NARROW.viewport.height, JSON.stringify(shown));
    });
  }

  pageTest('on a phone the menu\'s bar never covers part of a line of the story, at the top or far down', NARROW, async (page) => {
    await start(page);
    await page.evaluate(() => window.scrollTo(0, 0));
    const bar = await boxOf(page, 'aside');
    const first = await page.evaluate(() => document.getElementById('storia').getBoundingClientRect().top);
    assert.ok(first >= bar.bottom, `the story at ${first}, the bar down to ${bar.bottom}`);
    for (let i = 0; i < 8; ++i) {
      await command(page, i % 2 ? 'sud' : 'nord');
    }
    // Far down, the bar spans the window and hides what is under it whole:
    // no line shows beside the button.
    assert.ok(await page.evaluate(() => window.scrollY) > 0);
    const below = await boxOf(page, 'aside');
    const width = await page.evaluate(() => document.documentElement.clientWidth);
    assert.deepEqual([below.left, below.right], [0, width]);
    assert.notEqual(await page.evaluate(() => getComputedStyle(document.querySelector('aside')).backgroundColor), 'rgba(0, 0, 0, 0)');
  });
});

describe('screen readers', () => {
  pageTest('a story played again after a reload is in place before the log is live, and only what follows is told', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    // From the next page's start: every text added to the story, with
    // whether the log was live as it came.
    await page.addInitScript(`(${() => {
      window.heard = [];
      new MutationObserver((changes) => {
        const story = document.getElementById('storia');
        for (const change of changes) {
          if (story?.contains(change.target) && change.addedNodes.length > 0) {
            window.heard.push({ live: story.getAttribute('aria-live'), text: [...change.addedNodes].map((node) => node.textContent).join('') });
          }
        }
      }).observe(document, { childList: true, subtree: true });
    }})();`);
    await page.reload();
    await waitFor(page, 'line');
    await page.waitForFunction(() => document.getElementById('storia').getAttribute('aria-live') === 'polite');
    // From the page's start (the loading line, in the page itself, is not
    // the game's) to the prompt, the whole story came while the log was off.
    const heard = await page.evaluate(() => window.heard.filter((added) => added.text !== ''));
    const replayed = heard.slice(heard.findIndex((added) => added.live === 'off'));
    assert.ok(replayed.some((added) => added.text.includes('Sei ad un bivio.')));
    assert.ok(replayed.some((added) => added.text.includes('Un rumore ti riscuote.')));
    assert.deepEqual(replayed.filter((added) => added.live !== 'off'), []);
    await command(page, 'sud');
    const told = await page.evaluate(() => window.heard.filter((added) => added.live === 'polite').map((added) => added.text).join(''));
    assert.ok(told.includes('Sei in un bosco sconosciuto.') && !told.includes('Sei ad un bivio.'), told);
  });

  pageTest('at a key prompt and a question the focus is on a text field that takes Space, S and N, and no text', DESKTOP, async (page) => {
    await page.goto(cases.site.url);
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      return { id: element.id, type: element.type, label: element.getAttribute('aria-label'), value: element.value };
    });
    await waitFor(page, 'key');
    assert.deepEqual(await focused(), { id: 'comando', type: 'text', label: 'Premi il tasto che il gioco ti chiede', value: '' });
    await page.keyboard.type('xy');
    assert.equal((await focused()).value, '');
    await pressKey(page, ' ');
    await pressKey(page, ' ');
    await command(page, 'fine');
    assert.deepEqual(await focused(), { id: 'comando', type: 'text', label: 'Rispondi S per sì o N per no', value: '' });
    await page.keyboard.type('xy');
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'yes-no');
    await yesNo(page, 'n');
    assert.deepEqual(await focused(), { id: 'comando', type: 'text', label: 'Il tuo comando', value: '' });
    assert.ok((await storyLines(page)).includes('Vuoi smettere di giocare ? n'));
    await answer(page, 'line', () => page.keyboard.type('nord\n'));
    assert.ok((await storyLines(page)).includes(PROMPT + 'nord'));
  });
});
