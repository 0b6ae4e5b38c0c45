// A test page for the overlay's shell: exercises the bridge and the page's security policy,
// then puts its report on the clipboard through the bridge for the test to read.
const bridge = window.__PNJ_BRIDGE__;
const report = { native: window.__PNJ_NATIVE__ === true, steps: {} };

const attempt = async (name, run) => {
  try {
    report.steps[name] = { ok: await run() };
  } catch (error) {
    report.steps[name] = { error: typeof error === 'string' ? error : `thrown: ${error}` };
  }
};

const loads = (element, url) =>
  new Promise((resolve) => {
    element.onload = () => resolve('loaded');
    element.onerror = () => resolve('blocked');
    element.src = url;
    document.body.append(element);
    setTimeout(() => resolve('timeout'), 3000);
  });

// Settings stored with a "probe" member pick a scenario of modes.js instead of this sweep.
// The first answer is the one that names a settings file set aside as damaged at this load.
const firstLoad = bridge ? await bridge.invoke('load_settings', {}).then((ok) => ({ ok }), (error) => ({ error })) : null;
const storedSettings = firstLoad?.ok?.settings ?? null;
report.steps.first_load_settings = firstLoad;
if (typeof storedSettings?.probe === 'string') {
  const { runProbeMode } = await import('./modes.js');
  await runProbeMode(storedSettings, bridge);
  await new Promise(() => {}); // the scenario owns the page: the sweep below never runs
}

await attempt('early_stored_catalog', () => bridge.takeStoredCatalog());
await attempt('early_stored_catalog_taken', async () => bridge.takeStoredCatalog() === null);
await attempt('load_settings', () => bridge.invoke('load_settings', {}));
await attempt('load_catalog', () => bridge.invoke('load_catalog', {}));
await attempt('system_locale', () => bridge.invoke('system_locale', {}));
await attempt('pending_update', () => bridge.invoke('pending_update', {}));
await attempt('restart_to_update', () => bridge.invoke('restart_to_update', {}));
await attempt('save_settings_without_document', () => bridge.invoke('save_settings', {}));
await attempt('copy_text_with_number', () => bridge.invoke('copy_text', { text: 5 }));
await attempt('unknown_command', () => bridge.invoke('format_disk', {}));
await attempt('save_settings', () => bridge.invoke('save_settings', { settings: { zeta: 1, alpha: ['é', null], pi: 3.14159 } }));
await attempt('save_settings_with_first_frame', () =>
  bridge.invoke('save_settings', { settings: { zeta: 1, alpha: ['é', null], pi: 3.14159 }, first_frame: { format: 1, npcIds: [7] } }),
);
await attempt('load_settings_with_first_frame', () => bridge.invoke('load_settings', {}));
await attempt('save_catalog', () => bridge.invoke('save_catalog', { catalog: { format: 1, npcs: [{ id: 7, names: { fr: 'Ébène' } }] } }));
await attempt('load_settings_after_catalog', () => bridge.invoke('load_settings', {}));
await attempt('set_opacity', () => bridge.invoke('set_opacity', { opacity: 0.5 }));
await attempt('own_image', () => loads(document.createElement('img'), './pixel.png'));
await attempt('portrait_scheme', () => loads(document.createElement('img'), `${bridge.portraitUrlPrefix}1`));
await attempt('copy_text', () => bridge.invoke('copy_text', { text: JSON.stringify(report) }));
document.getElementById('status').textContent = 'done';

