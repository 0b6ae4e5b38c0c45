// The real Windows executable where WebView2 is missing (Wine has no runtime): the player is told
// so in their own language, in a dialog of the program's own, and the program ends with an error
// status once the dialog is closed, without a crash, a visible overlay window or a file written.
import { existsSync } from 'node:fs';
import { expect, it } from 'vitest';
import { describeOnWindows, eventually, productName, useWineDesktop, type UserLanguage, type WineDesktop, type WindowReport } from './support/wine';

let desktop: WineDesktop;

describeOnWindows('missing WebView2 runtime', () => {
  useWineDesktop((made) => (desktop = made));

  const dialogOf = async (what: string): Promise<WindowReport> =>
    eventually(async () => (await desktop.windows('--exe', 'pnj-veltra.exe', '--class', '#32770')).find((window) => window.visible), 30_000, what);

  it.each<{ language: UserLanguage; says: string }>([
    { language: 'fr', says: `Le composant WebView2 de Microsoft est absent. Installez « Microsoft Edge WebView2 Runtime » depuis le site de Microsoft, puis relancez ${productName}.` },
    { language: 'en', says: `Microsoft's WebView2 component is missing. Install “Microsoft Edge WebView2 Runtime” from Microsoft's website, then start ${productName} again.` },
    { language: 'de', says: 'Die WebView2-Komponente von Microsoft fehlt.' },
    { language: 'es', says: 'Falta el componente WebView2 de Microsoft.' },
  ])('tells a $language-speaking user in their language, then exits with an error once the dialog is closed', async ({ language, says }) => {
    const overlay = desktop.launch({ language });
    const dialog = await dialogOf(`the missing-runtime dialog in ${language}`).catch((error: Error) => {
      throw new Error(`${error.message}\n${overlay.output()}`);
    });

    expect(dialog.title).toBe(productName);
    expect(dialog.texts.some((text) => text.startsWith(says)), JSON.stringify(dialog.texts)).toBe(true);
    // The overlay's own window never shows behind the dialog, and Wine's crash reporter never opens.
    const overlayWindows = await desktop.windows('--exe', 'pnj-veltra.exe', '--title', productName);
    expect(overlayWindows.filter((window) => window.visible && window.class !== '#32770')).toEqual([]);
    expect(await desktop.windows('--exe', 'winedbg.exe')).toEqual([]);

    await desktop.inspector('close', dialog.hwnd);
    // The program's own failure status; a crash would hold the process in Wine's crash reporter.
    expect(await overlay.exited, overlay.output()).toBe(1);
    expect(overlay.output()).toContain(`error while running ${productName}`);
    expect(await desktop.windows('--exe', 'winedbg.exe')).toEqual([]);
    expect(existsSync(desktop.configFolder)).toBe(false);
  });
});
