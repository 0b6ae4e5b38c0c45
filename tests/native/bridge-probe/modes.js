// Probe sequences picked by the stored settings' "probe" member, for tests that need the
// page to do one scenario instead of the default sweep. Each leaves a report for the test.

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const failure = (error) => (typeof error === 'string' ? error : `thrown: ${error}`);

// One image per requested portrait path; the page only sees load or error, the test reads
// the status from the files and the simulator's traffic.
const portraitOutcome = (url) =>
  new Promise((resolve) => {
    const image = document.createElement('img');
    image.onload = () => resolve({ result: 'loaded', width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => resolve({ result: 'error' });
    setTimeout(() => resolve({ result: 'timeout' }), 60_000);
    image.src = url;
    document.body.append(image);
  });

async function portraits(settings, bridge) {
  const paths = Array.isArray(settings.paths) ? settings.paths : [];
  const outcomes = await Promise.all(paths.map((path) => portraitOutcome(`${bridge.portraitUrlPrefix}${path}`)));
  const report = { probe: 'portraits', portraits: Object.fromEntries(paths.map((path, at) => [path, outcomes[at]])) };
  await bridge.invoke('copy_text', { text: JSON.stringify(report) });
}

// The update as the page learns it: from the event when it comes after the page listens,
// else from pending_update (it may have been announced before the page was there).
async function awaitUpdate(bridge) {
  let event = null;
  await bridge.listen('update-ready', (payload) => {
    event = payload;
  });
  const pendingAtListen = await bridge.invoke('pending_update', {});
  while (event === null && pendingAtListen === null) await pause(200);
  return { pendingAtListen, event, pending: await bridge.invoke('pending_update', {}) };
}

async function goAhead(bridge) {
  for (;;) {
    const settings = await bridge.invoke('load_settings', {}).then((answer) => answer.settings, () => null);
    if (settings?.go === true) return settings;
    await pause(300);
  }
}

// First run: wait for the update, report, wait for the test's go-ahead, restart.
// Any later run (the restarted process) only reports that it started.
async function restart(settings, bridge) {
  const runs = Array.isArray(settings.runs) ? settings.runs : [];
  const save = (latest, record) => bridge.invoke('save_settings', { settings: { ...latest, runs: [...runs, record] } });
  if (runs.length > 0) {
    await save(settings, { pending: await bridge.invoke('pending_update', {}) });
    return;
  }
  const record = { ...(await awaitUpdate(bridge)), restart: 'requested' };
  await save(settings, record);
  const latest = await goAhead(bridge);
  try {
    await bridge.invoke('restart_to_update', {});
    record.restart = { ok: 'resolved' };
  } catch (error) {
    record.restart = { error: failure(error) };
  }
  await save(latest, record);
}

// The stored catalog's road through the bridge, timed against parsing the same text in the page.
async function catalogRoad(settings, bridge) {
  const rounds = Number.isInteger(settings.rounds) ? settings.rounds : 7;
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const load = [];
  const fetched = [];
  const parse = [];
  const save = [];
  let catalog = null;
  for (let round = 0; round < rounds; round++) {
    let start = performance.now();
    catalog = await bridge.invoke('load_catalog', {});
    load.push(performance.now() - start);
    // The same document on the page's own scheme, the road of the read started at page load.
    start = performance.now();
    await (await fetch('/stored/catalog.json', { cache: 'no-store' })).json();
    fetched.push(performance.now() - start);
    const text = JSON.stringify(catalog);
    start = performance.now();
    JSON.parse(text);
    parse.push(performance.now() - start);
    start = performance.now();
    await bridge.invoke('save_catalog', { catalog });
    save.push(performance.now() - start);
  }
  const report = {
    probe: 'catalogRoad',
    bytes: JSON.stringify(catalog).length,
    loadMs: median(load),
    fetchMs: median(fetched),
    parseMs: median(parse),
    saveMs: median(save),
  };
  await bridge.invoke('copy_text', { text: JSON.stringify(report) });
}

const settles = (element, attach) =>
  new Promise((resolve) => {
    element.onload = () => resolve('loaded');
    element.onerror = () => resolve('blocked');
    setTimeout(() => resolve('timeout'), 3000);
    attach(element);
  });

// Every kind of request the page could make to another origin; the test's server there counts
// what reaches it, so a load that fails for any other reason cannot pass for the policy.
async function policy(settings, bridge) {
  const origin = String(settings.foreign);
  const image = document.createElement('img');
  const script = document.createElement('script');
  const sheet = Object.assign(document.createElement('link'), { rel: 'stylesheet' });
  const frame = document.createElement('iframe');
  const outcomes = {
    image: await settles(image, (element) => {
      element.src = `${origin}/image.png`;
      document.body.append(element);
    }),
    script: await settles(script, (element) => {
      element.src = `${origin}/script.js`;
      document.body.append(element);
    }),
    stylesheet: await settles(sheet, (element) => {
      element.href = `${origin}/style.css`;
      document.head.append(element);
    }),
    fetch: await fetch(`${origin}/fetch`, { mode: 'no-cors' }).then(
      () => 'loaded',
      () => 'blocked',
    ),
    frame: await settles(frame, (element) => {
      element.src = `${origin}/frame.html`;
      document.body.append(element);
    }),
  };
  await pause(500);
  await bridge.invoke('copy_text', { text: JSON.stringify({ probe: 'policy', outcomes }) });
}

// Documents nested far deeper than any the page makes, posted as raw text the way any
// script in the page could: each call must be refused while the shell keeps running.
async function deepArgs(settings, bridge) {
  const depth = Number.isInteger(settings.depth) ? settings.depth : 50_000;
  const deep = `${'['.repeat(depth)}${']'.repeat(depth)}`;
  const post = (command, name) =>
    window.webkit.messageHandlers.pnj.postMessage(`${command}\n{"${name}":${deep}}`).then(
      (reply) => ({ ok: JSON.parse(reply) }),
      (error) => ({ error: failure(error?.message ?? error) }),
    );
  const report = {
    probe: 'deepArgs',
    save_settings: await post('save_settings', 'settings'),
    save_catalog: await post('save_catalog', 'catalog'),
    settings_after: (await bridge.invoke('load_settings', {})).settings,
  };
  await bridge.invoke('copy_text', { text: JSON.stringify(report) });
}

// A page that never lets go when asked to close: the shell must close the window by itself.
async function hangOnLeave(settings, bridge) {
  window.addEventListener('beforeunload', () => {
    const until = Date.now() + 60_000;
    while (Date.now() < until);
  });
  await bridge.invoke('copy_text', { text: JSON.stringify({ probe: 'hangOnLeave', ready: true }) });
}

const modes = { portraits, restart, catalogRoad, policy, deepArgs, hangOnLeave };

export async function runProbeMode(settings, bridge) {
  const mode = modes[settings.probe];
  if (mode) await mode(settings, bridge);
  document.getElementById('status').textContent = `done: ${settings.probe}`;
}
