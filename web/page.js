'use strict';

// The page around the game. The game's text goes into the story as the
// page's own text; the page answers each of the game's waits with the
// browser's own controls: a text field for a command, any key or a tap for a
// key prompt, S or N (or a button) for a yes/no question. The saved game
// lives in localStorage, where the game's file services find it, and so
// does the session itself (every answer given and every file the game
// read), so a reload, or a return after the browser was closed, plays it
// again to the same prompt.
(function () {
  const COLUMNS = 80;
  // The story's font size on a screen wide enough for 80 columns of it:
  // as large as fits up to MAX, never below MIN; below MIN the text reflows.
  // In rem, so the size the player set as the browser's own counts.
  const MIN_SIZE = 1;
  const MAX_SIZE = 1.25;
  const SAVE_NAME = 'VARNO.SIT';
  // Line ends the game's console marks as its own 80-column wraps, and the
  // start of a cleared screen.
  const WRAP = '\v';
  const CLEAR = '\f';
  // The start of a line that is the page's own: the game's end.
  const OWN_LINE = '\x1e';
  // What a typed line may not hold: control characters, as a pipe drops
  // them; a tab stays.
  const CONTROLS = /[\u0000-\u0008\u000a-\u001f\u007f-\u009f]/g;
  // The curly apostrophes a phone's keyboard types for the straight one.
  const QUOTES = /[\u2018\u2019]/g;
  // The rest of "sì" or "no" typed whole after S or N has answered, and how
  // soon each of its letters, and the Enter after them, follow the one
  // before as one word typed: later, a letter starts a command ("o" is
  // ovest) and its Enter sends it.
  const ANSWER_ENDS = { s: 'iì', n: 'o' };
  const WORD_MS = 600;
  // The game this page was built with; a session of another one cannot be
  // played again. Stamped in when the site is built.
  const GAME_VERSION = '@BOSCO_GAME_VERSION@';
  const SESSION = 'bosco/sessione';
  // How long the game's download may go without a byte before the page
  // gives it up and says so.
  const STALL_MS = 15000;
  // A finished stretch of the story becomes a block of its own, laid out
  // once, when the open part holds this many lines.
  const BLOCK_LINES = 24;
  const CHAPTER_BLOCKS = 40;

  const root = document.documentElement;
  const game = document.getElementById('gioco');
  const story = document.getElementById('storia');
  // The older chapters of a story put back at a reload, until they are in.
  const shelved = [];
  const field = document.getElementById('comando');
  const answers = document.getElementById('risposte');
  const outcome = document.getElementById('esito');
  // On a narrow screen the panel is a bar across the top, as tall as what it
  // says makes it: the story starts below it, whatever its height.
  const bar = document.querySelector('aside');
  if (window.ResizeObserver) {
    new ResizeObserver(() => root.style.setProperty('--barra', bar.offsetHeight + 'px')).observe(bar);
  }
  const filler = document.getElementById('fondo');
  const menu = document.getElementById('menu');
  const hint = document.getElementById('tocca');

  // The keyboard back to the game: to the command field, with what was
  // typed there kept and the caret after it. At a key prompt or a question
  // the field stays too, unseen and taking no text, so that the keys reach
  // the game even from a screen reader's browse mode, which leaves the keys
  // to a text field alone.
  function backToGame() {
    if (replaying()) {
      return;
    }
    if (waiting && !field.hidden) {
      if (document.activeElement !== field) {
        field.focus({ preventScroll: true });
        field.setSelectionRange(field.value.length, field.value.length);
      }
    } else if (document.activeElement && document.activeElement !== document.body) {
      document.activeElement.blur();
    }
  }

  // What a control beside the story did; then the keyboard goes back.
  function say(text) {
    outcome.textContent = text;
    backToGame();
  }

  // The page can do nothing but say why, in place of the loading line;
  // `retry` offers to load the page again, or is the words of a button and
  // what it does, or a list of them.
  function stop(text, retry = false) {
    putBackAllChapters();
    const notice = document.getElementById('attesa') || story.appendChild(document.createElement('span'));
    notice.className = 'avviso';
    notice.textContent = text;
    const offers = retry === true ? [{ label: 'Riprova', act: () => location.reload() }] : [retry].flat().filter(Boolean);
    for (const { label, act } of offers) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', act);
      notice.append(' ', button);
    }
  }

  // --- The saved game, kept in localStorage one character a byte -----------

  function storage(kind = 'localStorage') {
    try {
      return window[kind]; // throws where the browser forbids it
    } catch {
      return null;
    }
  }

  const files = {
    // The file's text, or null when there is none or no storage to hold it.
    read(name) {
      try {
        return storage()?.getItem('bosco/' + name) ?? null;
      } catch {
        return null;
      }
    },
    // Whether the storage kept the text: it refuses (blocked, or over its
    // quota) all of it or none of it.
    write(name, text) {
      try {
        const kept = storage();
        if (!kept) {
          return false;
        }
        kept.setItem('bosco/' + name, text);
        return true;
      } catch {
        return false;
      }
    },
  };

  function bytesOf(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i);
    }
    return bytes;
  }

  function textOf(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 4096));
    }
    return text;
  }

  function download(name, parts, type) {
    const url = URL.createObjectURL(new Blob(parts, { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // --- The session, played again after a reload -----------------------------

  // Every answer given (a string) and every file the game read or wrote
  // ({ read } or { wrote }), in order: the game is deterministic, so these
  // bring it back to the same wait, the files as they were then.
  let session = [];
  // Where the session stands while it is played again after a reload, or
  // -1. Meanwhile the page shows nothing happening: no pause waits, no view
  // moves, no field takes the focus.
  let replayAt = -1;
  const replaying = () => replayAt >= 0;

  // The session lives in localStorage, so it outlasts the tab and the
  // browser: a head ({ game, owner, parts, length }) and the events in parts
  // of PART_EVENTS, each under a key of its own. An answer rewrites only the
  // last part and the head, so keeping it costs the same at the first answer
  // and at the twenty thousandth. The entry typed but not sent has a key of
  // its own.
  const PART_EVENTS = 100;
  const DRAFT = SESSION + '/bozza';
  const partKey = (part) => SESSION + '/' + part;
  // A session kept by another version of the game, being played again, or
  // carried over from its last prompt's state.
  let replayingOther = false;
  let carriedOver = false;
  // The entry typed but not sent when the session was kept, for the field
  // at its prompt once the session has been played again.
  let restoredEntry = '';
  // This tab. The game is one, whichever tab plays it: the last tab to
  // write the session owns it, and a tab that finds another owner stops
  // and offers to continue the game there.
  const tab = Math.random().toString(36).slice(2) + Date.now().toString(36);
  // How many events of the session the storage already holds as they are.
  let storedEvents = 0;
  let storedParts = 0;
  // Whether this tab has written the session: until then it is the last
  // owner's, which this tab takes on by writing it.
  let owning = false;
  let takenOver = false;
  let storageFull = false;

  // The story kept with the session, so that a reload shows it at once and
  // the game starts at its last command prompt from the state it had there
  // instead of playing the night again: the text shown up to each command
  // prompt, since the one before, with where in the session the commands
  // typed in between stand (for Annulla); and the game's state at the last
  // few prompts, the one a reload starts at and those Annulla goes back to.
  // They are stored in parts as the events are.
  const PIECE_KEY = (part) => SESSION + '/storia/' + part;
  const KEPT_PROMPTS = 4;
  // Fewer pieces than events to a part, as a piece is a screenful's text:
  // the part an answer rewrites stays small late in a long game too.
  const PART_PIECES = 20;
  let pieces = [];
  let prompts = [];
  let shownSince = '';
  let commandsSince = 0;
  let storedPieces = 0;
  let storedPieceParts = 0;
  // A long night's story may outgrow what the browser lets the site keep
  // well before its answers do: then the answers alone are kept, and a
  // reload plays them again.
  let keepingStory = true;
  // The state the game has told of at the prompt it is about to show.
  let promptState = null;
  // How many events of the session were played again since the page loaded.
  let replayedEvents = 0;

  // At a command prompt the game told of: the story up to it is a piece,
  // stored at once, so that a reload now starts at this prompt.
  function keepPrompt(at) {
    if (!promptState) {
      return;
    }
    pieces.push({ text: shownSince, commands: commands.slice(commandsSince) });
    shownSince = '';
    commandsSince = commands.length;
    prompts.push({ at, pieces: pieces.length, ...promptState });
    prompts = prompts.slice(-KEPT_PROMPTS);
    promptState = null;
    if (!replaying()) {
      storeSession();
    }
  }

  // The parts of `list` from the one that holds its `stored`th item on,
  // each under its own key, and those past its end removed.
  function storeParts(kept, list, stored, size, key) {
    const parts = Math.ceil(list.length / size);
    for (let part = Math.floor(Math.min(stored, list.length) / size); part < parts; ++part) {
      kept.setItem(key(part), JSON.stringify(list.slice(part * size, (part + 1) * size)));
    }
    return parts;
  }

  function removeParts(kept, from, to, key) {
    for (let part = from; part < to; ++part) {
      kept.removeItem(key(part));
    }
  }

  function keepSession(event) {
    if (!replaying()) {
      session.push(event);
      storeSession();
    }
  }

  function storedHead() {
    try {
      return JSON.parse(storage()?.getItem(SESSION) ?? 'null');
    } catch {
      return null;
    }
  }

  function storeSession() {
    const kept = storage();
    if (!kept || takenOver) {
      return;
    }
    const owner = storedHead()?.owner;
    if (owner && owner !== tab && owning) {
      leaveToOtherTab();
      return;
    }
    try {
      // A prompt past the session's end was taken back.
      prompts = prompts.filter((prompt) => prompt.at <= session.length);
      const pieceParts = keepingStory ? storeParts(kept, pieces, storedPieces, PART_PIECES, PIECE_KEY) : 0;
      const parts = storeParts(kept, session, storedEvents, PART_EVENTS, partKey);
      kept.setItem(SESSION, JSON.stringify({
        game: GAME_VERSION, owner: tab, parts, length: session.length,
        pieceParts, pieces: keepingStory ? pieces.length : 0, prompts: keepingStory ? prompts : [],
      }));
      removeParts(kept, parts, storedParts, partKey);
      removeParts(kept, pieceParts, storedPieceParts, PIECE_KEY);
      storedEvents = session.length;
      storedParts = parts;
      storedPieces = pieces.length;
      storedPieceParts = pieceParts;
      owning = true;
    } catch {
      if (keepingStory) {
        keepingStory = false;
        try {
          removeParts(kept, 0, Math.max(storedPieceParts, Math.ceil(pieces.length / PART_PIECES)), PIECE_KEY);
        } catch {
          // what is left is not read without a head that names it
        }
        storedPieces = 0;
        storedPieceParts = 0;
        storeSession();
        return;
      }
      // Over what the browser lets the site keep: said once, while the
      // game can still be saved.
      if (!storageFull) {
        storageFull = true;
        outcome.textContent = 'Il browser non ha più spazio per conservare la partita in corso: ' +
          'se chiudi o ricarichi la pagina, andrà persa. Scrivi SALVA per conservarla.';
      }
    }
  }

  function storeDraft() {
    if (!takenOver && !replaying()) {
      try {
        storage()?.setItem(DRAFT, field.value);
      } catch {
        // the entry is only lost on a reload
      }
    }
  }
  field.addEventListener('input', storeDraft);

  // The session as the storage keeps it: { game, events, draft, pieces,
  // prompts }, or null.
  // A tab of the version before this one kept it for itself alone, in
  // sessionStorage, all in one.
  function storedSession() {
    try {
      const head = storedHead();
      if (head) {
        const events = [];
        for (let part = 0; part < head.parts; ++part) {
          events.push(...JSON.parse(storage().getItem(partKey(part)) ?? '[]'));
        }
        // The parts read stay as they are: only those past them are written.
        storedParts = head.parts;
        storedEvents = head.length;
        const kept = { game: head.game, events: events.slice(0, head.length), draft: storage().getItem(DRAFT) ?? '' };
        // The last prompt this game can start at; its story, read only then.
        const prompt = (head.prompts ?? []).findLast((p) => p.at <= kept.events.length && p.pieces <= head.pieces);
        storedPieceParts = head.pieceParts ?? 0;
        if (prompt) {
          const story = [];
          for (let part = 0; part < Math.ceil(prompt.pieces / PART_PIECES); ++part) {
            story.push(...JSON.parse(storage().getItem(PIECE_KEY(part)) ?? '[]'));
          }
          if (story.length >= prompt.pieces) {
            kept.pieces = story.slice(0, prompt.pieces);
            kept.prompts = head.prompts.filter((p) => p.at <= prompt.at);
            kept.prompt = prompt;
          }
        }
        return kept;
      }
      const older = JSON.parse(storage('sessionStorage')?.getItem(SESSION) ?? 'null');
      return Array.isArray(older?.events) ? { game: older.game, events: older.events, draft: '' } : null;
    } catch {
      return null;
    }
  }

  function forgetSession() {
    try {
      const kept = storage();
      removeParts(kept, 0, Math.max(storedParts, storedHead()?.parts ?? 0), partKey);
      removeParts(kept, 0, Math.max(storedPieceParts, storedHead()?.pieceParts ?? 0), PIECE_KEY);
      kept.removeItem(SESSION);
      kept.removeItem(DRAFT);
      storage('sessionStorage')?.removeItem(SESSION);
    } catch {
      // nothing kept to forget
    }
  }

  // Another tab has taken the game on: this one stops where it stands, and
  // can take it back, played again to the other tab's last prompt.
  function leaveToOtherTab() {
    takenOver = true;
    waiting = null;
    field.hidden = true;
    answers.hidden = true;
    placeControls();
    stop("La partita continua in un'altra scheda.", { label: 'Continua qui', act: () => location.reload() });
  }
  window.addEventListener('storage', (event) => {
    if (event.key === SESSION && !takenOver && owning) {
      const owner = JSON.parse(event.newValue ?? 'null')?.owner;
      if (owner !== tab) {
        leaveToOtherTab();
      }
    }
  });

  // The next event of the session being played again, if it is of the kind
  // `fits` asks for. At its end, or where the game no longer follows it,
  // what has been played is the session, and the page shows the game.
  function replayed(fits) {
    if (!replaying()) {
      return undefined;
    }
    const event = session[replayAt];
    if (event !== undefined && fits(event)) {
      ++replayAt;
      ++replayedEvents;
      return event;
    }
    const fitted = replayAt === session.length;
    session.length = replayAt;
    replayAt = -1;
    if (!fitted && replayingOther) {
      // The new version of the game no longer follows the session: rather
      // than a game half of one and half of the other, a new one, once the
      // player has read why; until then the session stays as it was.
      cannotGoOn(files.read(SAVE_NAME));
      return undefined;
    }
    storeSession();
    layoutIfMoved();
    // The story played again is in place; once the browser has it, and the
    // older chapters of a long story too, the log is live again, for what
    // comes next only.
    putBackOlderChapters(() => requestAnimationFrame(() => setTimeout(() => {
      story.setAttribute('aria-live', 'polite');
      story.removeAttribute('aria-busy');
      showTakenBack();
    })));
    if (replayingOther || carriedOver) {
      outcome.textContent = "Il gioco è cambiato dall'ultima visita: la partita continua da dove l'avevi lasciata.";
    }
    return undefined;
  }

  // A new version of the game that cannot take the game on: rather than a
  // game half of one and half of the other, a new one, once the player has
  // read why and could download the game as it stood (`saved`, a save's
  // text, if there is one); until then the session stays as it was.
  function cannotGoOn(saved) {
    takenOver = true;
    const offers = [{
      label: 'Comincia una nuova partita',
      act: () => {
        forgetSession();
        location.reload();
      },
    }];
    if (saved !== null) {
      offers.unshift({
        label: 'Scarica la partita',
        act: () => download(SAVE_NAME, [bytesOf(saved)], 'application/octet-stream'),
      });
    }
    stop("Il gioco è cambiato dall'ultima visita e non riesce a riprendere la partita in corso. " +
      (saved !== null
        ? 'Prima di cominciarne una nuova, scaricala come ' + SAVE_NAME + ': nella nuova partita potrai caricarla e scrivere RIPRENDI.'
        : "Se l'avevi salvata, nella nuova partita scrivi RIPRENDI."), offers);
  }

  const sessionFiles = {
    read(name) {
      const event = replayed((e) => typeof e === 'object' && 'read' in e);
      if (event) {
        return event.read;
      }
      const text = files.read(name);
      keepSession({ read: text });
      return text;
    },
    write(name, text) {
      const event = replayed((e) => typeof e === 'object' && 'wrote' in e);
      if (event) {
        return event.wrote;
      }
      const kept = files.write(name, text);
      keepSession({ wrote: kept });
      return kept;
    },
  };

  // --- The layout: 80 columns where they fit, reflowed text where not -------

  // The width of a line of COLUMNS characters of the story's font, at a
  // size of `size`.
  function lineWidth(size) {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre';
    probe.style.fontSize = size;
    probe.textContent = 'M'.repeat(COLUMNS);
    game.appendChild(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    return width;
  }

  // The width of one character of the story's font per pixel of font size.
  const cell = lineWidth('100px') / COLUMNS / 100 || 0.6;

  function layout() {
    if (replaying()) {
      return;
    }
    const style = getComputedStyle(document.querySelector('main'));
    const room = root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const rem = parseFloat(getComputedStyle(root).fontSize);
    const aside = 17 * rem; // its column and the gap before it, as the style sets them
    // The smallest story the browser draws: MIN, or its own minimum font
    // size. Firefox keeps to its minimum as it draws while its computed
    // style still gives the size asked for: text asked for at 1 px is drawn
    // at that minimum.
    root.style.setProperty('--corpo', MIN_SIZE + 'rem');
    const drawn = Math.round((lineWidth('1px') / (COLUMNS * cell)) * 4) / 4;
    const least = Math.max(MIN_SIZE * rem, parseFloat(getComputedStyle(game).fontSize), drawn);
    const side = room - aside >= COLUMNS * cell * least;
    const column = side ? room - aside : room;
    const size = Math.min(MAX_SIZE * rem, Math.floor((column / (COLUMNS * cell)) * 4) / 4);
    root.classList.toggle('affiancata', side);
    root.classList.toggle('stretta', column < COLUMNS * cell * least);
    root.style.setProperty('--corpo', Math.max(size, least) + 'px');
    laidOut = { width: root.clientWidth, rem };
    placeControls();
    keepInView(null);
  }

  // What the last layout was for: the story's size hangs on the room for it
  // alone, never on the story.
  let laidOut = null;

  // Laid out again only where the room changed, the window or the
  // browser's font size, or the scroll bar that a long story brings: the
  // probe for the drawn size restyles the whole story, and a long night's
  // is in place at once after a reload.
  function layoutIfMoved() {
    if (laidOut?.width === root.clientWidth && laidOut.rem === parseFloat(getComputedStyle(root).fontSize)) {
      placeControls();
      keepInView(null);
    } else {
      layout();
    }
  }

  // Where the waiting control reaches below the story's end, the room for
  // it: a block of its own after the story. A padding of the story's own
  // box would do the same, but Firefox lays out every line of a long night
  // again whenever that padding changes, and far down a long night it
  // changes by a fraction of a pixel from one prompt to the next.
  const controlRoom = game.appendChild(document.createElement('div'));

  // The control the game waits on (the text field, or the Sì and No
  // buttons) stands at the end of the story's last line, or on a line of its
  // own below it when too little is left of that one. It stands outside the
  // story, so the story's blocks are laid out on their own, and it never
  // moves in the page, so the field keeps the focus from one command to the
  // next.
  function placeControls() {
    const control = !answers.hidden ? answers : !field.hidden ? field : null;
    if (!control || replaying()) {
      controlRoom.style.height = '';
      return;
    }
    const box = game.getBoundingClientRect();
    const end = marker.getBoundingClientRect();
    const line = end.height || parseFloat(getComputedStyle(game).lineHeight);
    let left = end.left - box.left;
    let top = end.top - box.top;
    const least = control === field ? 8 * cell * parseFloat(getComputedStyle(game).fontSize) : answers.scrollWidth;
    if (box.width - left < least) {
      left = 0;
      top += line;
    }
    // The field is as tall as a line, or taller for a finger, and draws its
    // text in its middle: centred on the line, that text stands on the
    // line's own baseline, beside the prompt.
    const lift = Math.max(0, (field.offsetHeight - line) / 2);
    for (const placed of new Set([control, field])) {
      placed.style.left = left + 'px';
      placed.style.top = top - (placed === field ? lift : 0) + 'px';
    }
    if (control === field) {
      field.style.width = box.width - left + 'px';
    }
    // The buttons keep a little room below them, off the window's edge.
    const room = control === answers ? parseFloat(getComputedStyle(root).fontSize) / 2 : 0;
    const reach = top + control.offsetHeight + room - story.offsetHeight;
    controlRoom.style.height = reach > 0 ? reach + 'px' : '';
  }

  // --- The story -------------------------------------------------------------

  // The whole session as the pipe edition prints it, for the transcript.
  let transcript = '';
  // Where the screen on show began.
  let screenStart = null;

  // The story is blocks: the finished ones, each laid out once, then the
  // open one, which the game's text goes on filling. A block ends on a line
  // of text that a blank line follows: the block's end is that line's end,
  // so the lines read, and are copied, as the pipe prints them. No text
  // already in the story ever moves, so the live region announces only
  // what is new.
  let open = null;
  let openLines = 0;
  // The line being written: its text so far, and the end of the line before
  // it while it may still be joined to this one as prose on a narrow screen.
  let current = '';
  let lastEnd = null;
  let previous = '';
  // The page's own line being written, set apart from the game's.
  let ownLine = null;

  // The end of the story's text, where the waiting control goes: an empty
  // mark, which the live region has nothing to announce of.
  const marker = document.createElement('span');

  // The blocks are kept in chapters of a few dozen, so that a change to the
  // open one lays out its chapter and the list of chapters, never every
  // block of a long night.
  let chapter = null;
  let chapterBlocks = 0;
  let chapterLines = 0;

  function openPart() {
    chapterLines += openLines;
    if (!chapter || chapterBlocks === CHAPTER_BLOCKS) {
      // A finished chapter is laid out and drawn only near the view, and
      // until then takes the room of its lines.
      chapter?.classList.add('chiuso');
      chapter?.style.setProperty('--righe', chapterLines);
      chapter = story.appendChild(document.createElement('div'));
      chapter.className = 'capitolo';
      chapterBlocks = 0;
      chapterLines = 0;
    }
    open = chapter.appendChild(document.createElement('span'));
    open.className = 'blocco';
    ++chapterBlocks;
    open.appendChild(marker);
    openLines = 0;
  }

  // A long story put back at a reload costs the browser its first style and
  // layout, and its first frame, in proportion to its nodes: so only its
  // last chapters go in at once (a finished chapter is some thousand lines,
  // far more than a view), and the older ones wait on this shelf, oldest
  // first, to go in above them once the game is at its prompt.

  function shelveOlderChapters() {
    const chapters = [...story.children];
    shelved.push(...chapters.slice(0, Math.max(0, chapters.length - 2)));
    for (const older of shelved) {
      older.remove();
    }
  }

  // The shelved chapters go back once the prompt is drawn, one at a time,
  // each in a task of its own so that the player's keys come between them;
  // what the view shows stays where it is, as the browsers do not all hold
  // it in place themselves. Then `whole`.
  function putBackOlderChapters(whole) {
    if (shelved.length === 0) {
      whole();
      return;
    }
    const next = () => {
      const chapter = shelved.pop();
      if (chapter) {
        const before = marker.getBoundingClientRect().top;
        story.prepend(chapter);
        placeControls();
        window.scrollBy(0, marker.getBoundingClientRect().top - before);
      }
      if (shelved.length > 0) {
        setTimeout(next);
      } else {
        whole();
      }
    };
    requestAnimationFrame(() => setTimeout(next));
  }

  // All of them at once, where the page stops and the player may read back.
  function putBackAllChapters() {
    story.prepend(...shelved.splice(0));
    placeControls();
  }

  // A line of prose goes on in the next one when both are plain text: not
  // blank, not indented, not a list's dash.
  const prose = (text) => text !== '' && !/^\s/.test(text) && !text.startsWith('- ');

  function endLine() {
    const end = document.createElement('span');
    end.textContent = '\n';
    open.insertBefore(end, marker);
    lastEnd = current !== '' && !ownLine ? end : null;
    previous = current;
    current = '';
    ownLine = null;
    ++openLines;
  }

  function addText(piece) {
    if (ownLine) {
      ownLine.append(piece);
      current += piece;
      return;
    }
    if (current === '') {
      if (lastEnd && prose(previous) && prose(piece)) {
        lastEnd.className = 'prosa';
      }
      lastEnd = null;
      // A line set in from the margin is centred, or indented by hand: when
      // the text reflows it keeps its shape, set in by the same share of
      // the line, so lines laid out together (an epitaph) stay as laid out.
      const indent = piece.match(/^ {4,}/);
      if (indent) {
        const line = document.createElement('span');
        line.className = 'centrata';
        line.style.setProperty('--rientro', indent[0].length);
        const spaces = document.createElement('span');
        spaces.className = 'rientro';
        spaces.textContent = indent[0];
        line.append(spaces, piece.slice(indent[0].length));
        open.insertBefore(line, marker);
        current = piece;
        return;
      }
    }
    open.insertBefore(document.createTextNode(piece), marker);
    current += piece;
  }

  function showText(text) {
    if (takenOver) {
      // Whatever the game goes on to print here, it is no longer this
      // page's game: the notice that says so stays where it was put.
      return;
    }
    document.getElementById('attesa')?.remove();
    shownSince += text;
    transcript += text.replaceAll(WRAP, '\n').replaceAll(CLEAR, '').replaceAll(OWN_LINE, '');
    let cleared = null;
    for (const piece of text.split(/([\n\v\f\x1e])/)) {
      if (piece === '\n') {
        if (current === '' && lastEnd && openLines >= BLOCK_LINES) {
          // A blank line after a line of text: the open part is sealed at
          // that line's end, which the block's own end now stands for.
          lastEnd.remove();
          lastEnd = null;
          openPart();
        }
        endLine();
      } else if (piece === WRAP) {
        const wrap = document.createElement('span');
        wrap.className = 'a-capo';
        wrap.setAttribute('aria-hidden', 'true');
        wrap.textContent = '\n';
        open.insertBefore(wrap, marker);
        ++openLines;
      } else if (piece === OWN_LINE) {
        ownLine = open.insertBefore(document.createElement('span'), marker);
        ownLine.className = 'fine';
        lastEnd = null;
      } else if (piece === CLEAR) {
        cleared = open.insertBefore(document.createElement('span'), marker);
        cleared.className = 'schermo';
        lastEnd = null;
      } else if (piece !== '') {
        addText(piece);
      }
    }
    if (cleared) {
      screenStart = cleared;
    }
    if (!replaying()) {
      keepInView(cleared);
    }
  }

  // A cleared screen starts at the top of the view, with what came before it
  // above; then the view follows the end of the text, as a terminal scrolls.
  function keepInView(cleared) {
    const top = parseFloat(getComputedStyle(document.querySelector('main')).paddingTop);
    if (screenStart?.isConnected) {
      const shown = filler.getBoundingClientRect().top - screenStart.getBoundingClientRect().top + top;
      filler.style.height = Math.max(0, window.innerHeight - shown) + 'px';
    }
    if (cleared) {
      window.scrollTo(0, window.scrollY + cleared.getBoundingClientRect().top - top);
    }
    const bottom = window.visualViewport ? window.visualViewport.height : window.innerHeight;
    const below = game.getBoundingClientRect().bottom - bottom;
    if (below > 0) {
      window.scrollBy(0, below + top);
    }
  }

  // --- The player's answers --------------------------------------------------

  // The wait the game is in: what it awaits and how to hand the answer over.
  let waiting = null;
  // The bytes of the last answer, until the game has taken them.
  let answer = new Uint8Array(0);
  const encoder = new TextEncoder();
  // After S or N has answered a question: the letters that may follow as
  // the rest of the word, and the one of them typed, held until the next
  // key says whether it was the answer's end or a command's start.
  let answerTail = null;
  // The lines of a pasted block still to be played, one at each of the
  // game's waits, as a pipe feeds them, and whether the last of them ended
  // with its line end.
  let pasted = [];

  // The commands typed on this page, for Up and Down, and where in them the
  // field stands; `draft` keeps what was being typed before going up.
  const history = [];
  let recalled = 0;
  let draft = '';

  let waits = 0;

  // Where in the session each command typed at the prompt stands, for
  // Annulla: the game goes back to the prompt of the last one by playing
  // again all that came before it, so the game's own words are untouched.
  const commands = [];
  const TAKEN_BACK = SESSION + '/annullato';
  // The line that says what was taken back, until the next command.
  let takenBack = null;

  function takeBack() {
    if (takenOver || replaying()) {
      return;
    }
    const at = commands.findLast((index) => session[index].trim() !== '');
    if (at === undefined) {
      say("Non c'è nessun comando da annullare.");
      return;
    }
    const taken = session[at];
    session.length = at;
    storeSession();
    try {
      storage('sessionStorage')?.setItem(TAKEN_BACK, taken);
    } catch {
      // taken back all the same, without the word that says so
    }
    takenOver = true;
    location.reload();
  }

  // After a reload that took a command back: the story says which.
  function showTakenBack() {
    let taken = null;
    try {
      taken = storage('sessionStorage')?.getItem(TAKEN_BACK);
      storage('sessionStorage')?.removeItem(TAKEN_BACK);
    } catch {
      // nothing to say
    }
    if (taken !== null && taken !== undefined) {
      takenBack = story.appendChild(document.createElement('span'));
      takenBack.className = 'avviso annullato';
      takenBack.textContent = 'Comando annullato: ' + taken;
      placeControls();
    }
  }

  // What the field is, for a screen reader, at each kind of wait.
  const FIELD_LABELS = {
    line: 'Il tuo comando',
    key: 'Premi il tasto che il gioco ti chiede',
    'yes-no': 'Rispondi S per sì o N per no',
  };
  // At a key prompt or a question the field takes keys, not text.
  field.addEventListener('beforeinput', (event) => {
    if (waiting && waiting.awaited !== 'line') {
      event.preventDefault();
    }
  });

  function awaitLine(awaited) {
    keepPrompt(replaying() ? replayAt : session.length);
    const again = replayed((event) => typeof event === 'string');
    if (takenOver) {
      // The game is played elsewhere, or not at all: this page waits for ever.
      return new Promise(() => {});
    }
    if (again !== undefined) {
      if (awaited === 'line') {
        commands.push(replayAt - 1);
        if (again.trim() !== '' && history.at(-1) !== again) {
          history.push(again);
        }
      }
      ++waits;
      answer = encoder.encode(again);
      return Promise.resolve(answer.length);
    }
    return new Promise((resolve) => {
      waiting = { awaited, resolve };
      ++waits;
      // Marked on the few elements it changes: a class on the whole page
      // would restyle every line of a long story at each key prompt.
      open.classList.toggle('tasto', awaited === 'key');
      hint.classList.toggle('tasto', awaited === 'key');
      field.hidden = false;
      field.classList.toggle('attende', awaited !== 'line');
      field.setAttribute('aria-label', FIELD_LABELS[awaited]);
      // No phone's keyboard for a key prompt or a question: a tap goes on.
      field.inputMode = awaited === 'line' ? 'text' : 'none';
      if (awaited === 'line') {
        field.classList.remove('fermo');
        recalled = history.length;
        if (restoredEntry) {
          field.value = restoredEntry;
          restoredEntry = '';
        }
        placeControls();
        backToGame();
      } else {
        field.value = '';
        answers.hidden = awaited !== 'yes-no';
        placeControls();
        backToGame();
      }
      keepInView(null);
      startKeeping();
      playPasted();
    });
  }

  function send(text) {
    const { awaited, resolve } = waiting;
    waiting = null;
    answers.hidden = true;
    open.classList.remove('tasto');
    hint.classList.remove('tasto');
    if (awaited === 'line') {
      commands.push(session.length);
      takenBack?.remove();
      // The field stays, and keeps the focus, until the next wait says
      // whether a line is wanted again; meanwhile it shows nothing.
      field.value = '';
      field.classList.add('fermo');
      outcome.textContent = '';
      storeDraft();
    }
    keepSession(text);
    answer = encoder.encode(text);
    resolve(answer.length);
  }

  // The typed line as the game takes it: what a pipe would keep of it.
  function keptLine(text) {
    return text.replace(QUOTES, "'").replace(CONTROLS, '');
  }

  function sendLine() {
    const line = keptLine(field.value);
    if (line.trim() !== '' && history.at(-1) !== line) {
      history.push(line);
    }
    send(line);
  }

  function recall(step) {
    const at = recalled + step;
    if (at < 0 || at > history.length) {
      return;
    }
    if (recalled === history.length) {
      draft = field.value;
    }
    recalled = at;
    field.value = at === history.length ? draft : history[at];
    field.setSelectionRange(field.value.length, field.value.length);
  }

  // A pasted block plays as the terminal would type it: each full line is
  // the answer to the game's next wait, a command, a yes or no, a key (its
  // first character); a last line without its end stays in the field at the
  // next command prompt. Pasted into another control, it is that control's.
  document.addEventListener('paste', (event) => {
    const lines = (event.clipboardData?.getData('text/plain') ?? '').split(/\r\n|\r|\n/);
    if (lines.length < 2 || !waiting || (event.target !== field && event.target.closest?.(CONTROL))) {
      return;
    }
    event.preventDefault();
    if (waiting.awaited === 'line') {
      backToGame();
      lines[0] = field.value.slice(0, field.selectionStart) + lines[0] + field.value.slice(field.selectionEnd);
    }
    pasted = lines.map((text, i) => ({ text, ended: i < lines.length - 1 }));
    playPasted();
  });

  function playPasted() {
    const next = pasted[0];
    if (!next || (!next.ended && waiting.awaited !== 'line')) {
      return;
    }
    pasted.shift();
    if (waiting.awaited !== 'line') {
      send(keptLine(next.text));
      return;
    }
    field.value = next.text;
    if (next.ended) {
      sendLine();
    } else {
      field.setSelectionRange(field.value.length, field.value.length);
    }
  }

  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock']);
  const CONTROL = 'a, button, input, select, textarea, summary';

  // What the held rest of an answer comes to, now that `key` follows it:
  // with Enter the word was the answer; before anything else it was the
  // start of a command, and goes into the field.
  function settleAnswerTail(event, typing) {
    const tail = answerTail;
    const key = event.key;
    const inWord = event.timeStamp - tail.at < WORD_MS;
    if (inWord && !tail.letter && typing && tail.letters.includes(key.toLowerCase())) {
      event.preventDefault();
      answerTail = { letters: '', letter: key, at: event.timeStamp };
      return true;
    }
    answerTail = null;
    if (inWord && key === 'Enter') {
      event.preventDefault();
      return true;
    }
    if (tail.letter && waiting?.awaited === 'line') {
      backToGame();
      field.setRangeText(tail.letter, field.selectionStart, field.selectionEnd, 'end');
    }
    return false;
  }

  document.addEventListener(
    'keydown',
    (event) => {
      // Ctrl-Z takes back the last command where the field has nothing of
      // its own to undo.
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'z' &&
        waiting && field.value === '' && !event.target.closest?.('aside')) {
        event.preventDefault();
        takeBack();
        return;
      }
      // The browser's shortcuts stay the browser's: Ctrl-C copies, Ctrl-D
      // bookmarks, Tab moves on.
      if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing || MODIFIERS.has(event.key)) {
        return;
      }
      const key = event.key;
      const typing = [...key].length === 1;
      if (answerTail && settleAnswerTail(event, typing)) {
        return;
      }
      if (event.target.closest?.('#conferma')) {
        // The page's own question takes S and N, as the game's do, and Esc
        // is its No.
        if (/^[sn]$/i.test(key) || key === 'Escape') {
          event.preventDefault();
          answerConfirmation(key.toLowerCase() === 's');
        }
        return;
      }
      if (!waiting) {
        return;
      }
      if (event.target !== field && event.target.closest?.(CONTROL)) {
        // On a control beside the story Tab, Space and Enter work it, and
        // a field of its own takes what is typed; Esc, or a key that types
        // a character on a button, goes back to the game, and the
        // character with it.
        if (key === 'Escape') {
          event.preventDefault();
          confirmation.hidden = true;
          foldMenu();
          backToGame();
          return;
        }
        if (!typing || key === ' ' || event.target.closest('input, select, textarea')) {
          return;
        }
        foldMenu();
      }
      if (waiting.awaited === 'line') {
        // Typed anywhere but in another control, it goes to the command line.
        backToGame();
        if (key === 'Enter') {
          event.preventDefault();
          sendLine();
        } else if (key === 'Escape') {
          // As in the terminal, Esc clears the entry.
          event.preventDefault();
          field.value = '';
          recalled = history.length;
        } else if (key === 'ArrowUp' || key === 'ArrowDown') {
          event.preventDefault();
          recall(key === 'ArrowUp' ? -1 : 1);
        }
      } else if (waiting.awaited === 'yes-no') {
        if (/^[sn]$/i.test(key)) {
          event.preventDefault();
          answerTail = { letters: ANSWER_ENDS[key.toLowerCase()], letter: null, at: event.timeStamp };
          send(key);
        }
      } else if (typing || key === 'Enter') {
        // A key prompt: every key that types a character, and Enter, goes to
        // the game, which takes the ones it asked for.
        event.preventDefault();
        send(key === 'Enter' ? '' : key);
      }
    },
    true,
  );

  answers.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button && waiting?.awaited === 'yes-no') {
      send(button.value);
      backToGame();
    }
  });

  // A click or a tap on the story passes a key prompt; one anywhere outside
  // a control gives the keyboard back to the game. Selecting text to copy
  // it does neither.
  document.addEventListener('click', (event) => {
    if (!event.target.closest('aside')) {
      foldMenu();
    }
    if (event.detail > 1 && waiting?.awaited === 'key' && game.contains(event.target)) {
      // Taps in quick succession on the story are a double click, which
      // selects a word as it lands: each is a tap that goes on all the same.
      document.getSelection().removeAllRanges();
    }
    if (event.target.closest(CONTROL) || !document.getSelection().isCollapsed || !waiting) {
      return;
    }
    if (waiting.awaited === 'key' && (game.contains(event.target) || filler.contains(event.target))) {
      send(' ');
    } else {
      backToGame();
    }
  });

  window.addEventListener('resize', layout);
  window.visualViewport?.addEventListener('resize', () => keepInView(null));

  // --- Beside the story -------------------------------------------------------

  let started = null;

  // On a narrow screen the controls fold into a menu at the top; folded,
  // it gives the keys back to the game.
  menu.addEventListener('click', () => {
    if (menu.getAttribute('aria-expanded') === 'true') {
      foldMenu();
      backToGame();
    } else {
      menu.setAttribute('aria-expanded', 'true');
    }
  });
  function foldMenu() {
    menu.setAttribute('aria-expanded', 'false');
  }

  // The help opened stays open to read while the keys go back to the game:
  // its summary keeps no focus for Space to fold it again. Done as the
  // summary is clicked, before it toggles, so a key that follows at once
  // finds it already left.
  const help = document.querySelector('aside details');
  help.querySelector('summary').addEventListener('click', (event) => {
    if (help.open) {
      backToGame();
    } else {
      event.currentTarget.blur();
    }
  });

  document.getElementById('scarica').addEventListener('click', () => {
    foldMenu();
    const text = files.read(SAVE_NAME);
    if (text === null) {
      say(storage()
        ? "Non c'è ancora nessuna partita salvata: scrivi SALVA nel gioco."
        : 'Il browser non permette di conservare la partita.');
      return;
    }
    download(SAVE_NAME, [bytesOf(text)], 'application/octet-stream');
    say('Partita scaricata come ' + SAVE_NAME + '.');
  });

  const chooser = document.getElementById('file');
  document.getElementById('carica').addEventListener('click', () => {
    foldMenu();
    chooser.click();
    // The file dialog, taken or cancelled, leaves the keys to the game.
    backToGame();
  });
  chooser.addEventListener('change', async () => {
    const file = chooser.files[0];
    chooser.value = '';
    if (!file || !started) {
      return;
    }
    // No more than the game's reader takes, and one byte to show there is
    // more; the file is read as the game would read it before it replaces
    // anything.
    const bosco = await started;
    const bytes = new Uint8Array(await file.slice(0, bosco._uploadLimit()).arrayBuffer());
    bosco.HEAPU8.set(bytes, bosco._uploadBuffer());
    if (!bosco._isSavedGame(bytes.length)) {
      say('Questo file non è una partita salvata di questo gioco: la partita salvata resta quella di prima.');
    } else if (files.write(SAVE_NAME, textOf(bytes))) {
      say('Partita caricata: scrivi RIPRENDI nel gioco per continuarla.');
    } else {
      say('Non riesco a caricare la partita: il browser non permette di conservarla.');
    }
  });

  document.getElementById('trascrizione').addEventListener('click', () => {
    foldMenu();
    download('bosco.txt', [transcript], 'text/plain;charset=utf-8');
    say('Trascrizione scaricata come bosco.txt.');
  });

  document.getElementById('annulla').addEventListener('click', () => {
    foldMenu();
    takeBack();
  });

  // A new game only once the player has said yes to it: the game in
  // progress is gone with it.
  const confirmation = document.getElementById('conferma');
  document.getElementById('nuova').addEventListener('click', () => {
    confirmation.hidden = false;
    confirmation.querySelector('button[value="No"]').focus();
  });
  function answerConfirmation(yes) {
    confirmation.hidden = true;
    if (yes) {
      forgetSession();
      takenOver = true;
      location.reload();
    } else {
      foldMenu();
      backToGame();
    }
  }
  confirmation.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) {
      answerConfirmation(button.value === 'Sì');
    }
  });

  // --- Start ------------------------------------------------------------------

  // After one visit the site is kept by the service worker, so the game
  // starts without the network too. Asked for once the game is up and the
  // page has loaded, so it takes nothing from the game's own start. A new
  // version of the site is fetched whole beside the one in use; once this
  // page has all its files, it lets the new one take over for the next visit.
  let keeping = false;
  function startKeeping() {
    if (keeping || !('serviceWorker' in navigator)) {
      return;
    }
    keeping = true;
    // A new version only beside one in use: the first worker of a first
    // visit takes the page over as it installs, and on a busy machine the
    // page can hear of it as installed only once it already controls it.
    const offer = (worker) => {
      const inUse = navigator.serviceWorker.controller;
      if (worker && inUse && inUse !== worker) {
        worker.postMessage('take over');
        // Said before anything can be lost: the new version may not follow
        // this game, and a save goes on in any version.
        outcome.textContent = 'È pronta una nuova versione del gioco: arriverà la prossima volta che apri o ricarichi la pagina. ' +
          'Di solito la partita continua; per non rischiare di perderla, prima scrivi SALVA.';
      }
    };
    const register = () => navigator.serviceWorker.register('sw.js').then((registration) => {
      offer(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker?.addEventListener('statechange', () => offer(worker.state === 'installed' && worker));
      });
    }).catch((error) => console.warn('bosco: the site is not kept for offline play:', error));
    if (document.readyState === 'complete') {
      register();
    } else {
      window.addEventListener('load', register, { once: true });
    }
  }

  // The game's code, compiled as it arrives; a download that fails, stops
  // or is cut off by the network going away is given up and said so.
  async function instantiate(imports) {
    const control = new AbortController();
    let timer = 0;
    const stalled = () => {
      clearTimeout(timer);
      timer = setTimeout(() => control.abort(), STALL_MS);
    };
    const offline = () => control.abort();
    window.addEventListener('offline', offline);
    stalled();
    try {
      const response = await fetch('bosco.wasm', { credentials: 'same-origin', signal: control.signal });
      if (!response.ok) {
        throw new Error(`bosco.wasm: HTTP ${response.status}`);
      }
      if (typeof WebAssembly.instantiateStreaming !== 'function' || !response.body || typeof TransformStream !== 'function') {
        return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
      }
      const watched = response.body.pipeThrough(new TransformStream({
        transform(chunk, onward) {
          stalled();
          onward.enqueue(chunk);
        },
      }));
      return await WebAssembly.instantiateStreaming(
        new Response(watched, { headers: { 'Content-Type': 'application/wasm' } }), imports);
    } finally {
      clearTimeout(timer);
      window.removeEventListener('offline', offline);
    }
  }

  // Said once, however many ways the stop reaches the page.
  let halted = false;
  function stopped() {
    if (!halted) {
      halted = true;
      stop('Il gioco si è fermato per un errore interno. Ricarica la pagina per ricominciare.', true);
    }
  }

  // The game's code, compiled once; each program start is an instance of it
  // of its own. An end or a restart ends the running instance without a
  // throw, the page drops it, its memory with it, and starts another, which
  // reads the world anew: the session, the story, the kept prompts and what
  // is awaited are the page's, and go on from one instance to the next.
  let compiled = null;
  // `prompt`: the state kept at a command prompt, where the first instance
  // starts; every instance after it starts at the title.
  function startInstance(prompt, kept) {
    started = createBosco({
      showText,
      awaitLine,
      takeLine: () => answer,
      keptPrompt: prompt,
      keepPromptState: (state, atHandObject) => {
        promptState = { state, atHandObject };
      },
      // The kept state no longer reads as this game's: the session is
      // played again from its start instead.
      refuseKeptPrompt: () => {
        if (carriedOver) {
          cannotGoOn(kept.prompt.state);
          return;
        }
        takenOver = true;
        try {
          const head = storedHead();
          storage().setItem(SESSION, JSON.stringify({ ...head, prompts: [] }));
        } catch {
          // played again from its start all the same, as nothing is kept
        }
        location.reload();
      },
      // A pause waits, but not while the session is played again.
      pause: (milliseconds) => new Promise((wake) => (replaying() ? wake() : setTimeout(wake, milliseconds))),
      readFile: sessionFiles.read,
      writeFile: sessionFiles.write,
      programOver: () => startInstance(),
      instantiateWasm(imports, done) {
        const begin = (instance) => {
          try {
            done(instance, compiled);
          } catch (error) {
            failed(error);
          }
        };
        if (compiled) {
          WebAssembly.instantiate(compiled, imports).then(begin, failed);
        } else {
          instantiate(imports).then(({ instance, module }) => {
            compiled = module;
            begin(instance);
          }, (error) => {
            console.warn('bosco:', error);
            notLoaded();
          });
        }
        return {};
      },
      onAbort(what) {
        console.error('bosco:', what);
        if (halted) {
          return;
        }
        if (waits > 0) {
          stopped();
        } else {
          stop('Il gioco non è riuscito a partire.', true);
        }
      },
    });
    started.catch(() => {});
  }

  // The game's code stopped on what nothing in it catches: a C++ throw,
  // which reaches the page as the address of what was thrown, or a trap of
  // WebAssembly's own. It runs no more, and the page says so rather than
  // wait for ever.
  function failed(error) {
    if (halted) {
      return;
    }
    console.error('bosco: the game stopped:', typeof error === 'number' ? `an uncaught C++ exception (at ${error})` : error);
    stopped();
  }
  window.addEventListener('unhandledrejection', (event) => {
    if (typeof event.reason === 'number' || (typeof WebAssembly === 'object' && event.reason instanceof WebAssembly.RuntimeError)) {
      event.preventDefault();
      failed(event.reason);
    }
  });

  const notLoaded = () => stop('Il gioco non è arrivato: lo scaricamento si è interrotto o non è riuscito. ' +
    'Controlla la connessione e riprova.', true);

  openPart();
  layout();
  if (location.protocol === 'file:') {
    stop('Questa pagina non si apre dal disco: va servita da un server web. ' +
      'Nella cartella del gioco scrivi «make serve» e apri http://127.0.0.1:8000/ nel browser.');
  } else if (typeof WebAssembly !== 'object') {
    stop('Questo browser non può eseguire WebAssembly, che serve al gioco: ' +
      'prova con un browser più recente, o riattiva WebAssembly se è stato disattivato.');
  } else {
    const kept = storedSession();
    session = kept?.events ?? [];
    carriedOver = Boolean(kept?.prompt) && kept.game !== GAME_VERSION;
    replayingOther = session.length > 0 && kept.game !== GAME_VERSION && !carriedOver;
    restoredEntry = kept?.draft ?? '';
    // A session that goes on from a kept prompt may have no answer since.
    replayAt = session.length > 0 || kept?.prompt ? 0 : -1;
    if (replaying()) {
      // What is played again was heard before: it is not announced again.
      story.setAttribute('aria-live', 'off');
      story.setAttribute('aria-busy', 'true');
    }
    if (kept?.prompt) {
      // The story up to the last prompt, shown at once; the game starts
      // there, and only what came after it is played again.
      pieces = kept.pieces;
      prompts = kept.prompts;
      storedPieces = pieces.length;
      for (const piece of pieces) {
        commands.push(...piece.commands);
      }
      commandsSince = commands.length;
      for (const typed of commands.map((index) => session[index])) {
        if (typeof typed === 'string' && typed.trim() !== '' && history.at(-1) !== typed) {
          history.push(typed);
        }
      }
      replayAt = kept.prompt.at;
      if (carriedOver) {
        // Another version's session goes on from its last prompt's state,
        // which a save's format keeps from version to version; what came
        // after that prompt, and the commands before it, are the other
        // game's, not to be played again nor taken back in this one. Stored
        // anew, as this version's, at the first answer.
        session = [];
        replayAt = 0;
        commands.length = 0;
        commandsSince = 0;
        pieces = pieces.map((piece) => ({ text: piece.text, commands: [] }));
        prompts = [{ ...kept.prompt, at: 0 }];
        storedPieces = 0;
        storedEvents = 0;
      }
    }
    startInstance(kept?.prompt, kept);
    if (kept?.prompt) {
      // Put in place once the game's download is under way, which the
      // browser's work on a long story then does not hold up; nothing of the
      // game's can come before it, as the game starts only once compiled.
      showText(pieces.map((piece) => piece.text).join(''));
      shownSince = '';
      shelveOlderChapters();
    }
  }

  // For the browser's developer console and the page's own test: the
  // session so far, what the game waits for, how many waits there were, and
  // what the page keeps of a typed line.
  window.bosco = {
    transcript: () => transcript,
    awaiting: () => waiting?.awaited ?? null,
    waits: () => waits,
    replayed: () => replayedEvents,
    // Whether the whole story is in the page, older chapters of a reload too.
    whole: () => shelved.length === 0,
    keptLine,
    pauseUnit: async () => (await started)._pauseUnitMilliseconds(),
  };
})();
