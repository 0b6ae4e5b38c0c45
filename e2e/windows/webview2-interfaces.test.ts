// The WebView2 host names the SDK's interfaces by identifiers typed into its source (mingw-w64 has
// no definitions for them). A wrong one would only show on a player's machine, where WebView2 asks
// for it: each is checked here against the SDK header the build restored.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { repoRoot, windowsBuildDir } from './support/wine';

const sdkHeaders = ['WebView2.h', 'WebView2EnvironmentOptions.h'].map((name) => join(windowsBuildDir, 'deps', 'webview2', 'include', name));
const hostSource = join(repoRoot, 'src', 'platform', 'windows', 'webview2_host_windows.cpp');

/** Interface name → identifier, as the host's source declares them. */
function identifiersInSource(source: string): Map<string, string> {
  return new Map([...source.matchAll(/PNJ_IID\((\w+), "([0-9a-fA-F-]{36})"\)/g)].map(([, name, id]) => [name, id.toLowerCase()]));
}

/** The identifier the SDK header gives `name`, if it declares it. */
function identifierInHeader(header: string, name: string): string | undefined {
  return new RegExp(`MIDL_INTERFACE\\("([0-9A-Fa-f-]{36})"\\)\\s*${name}\\s*:`).exec(header)?.[1].toLowerCase();
}

const sdkMissing = sdkHeaders.find((file) => !existsSync(file));

describe.skipIf(sdkMissing !== undefined)(`WebView2 interface identifiers${sdkMissing ? ` — skipped: no SDK header at ${sdkMissing} (make windows restores it)` : ''}`, () => {
  it('every identifier the host declares is the one the SDK header gives its interface', () => {
    const header = sdkHeaders.map((file) => readFileSync(file, 'utf8')).join('\n');
    const declared = identifiersInSource(readFileSync(hostSource, 'utf8'));
    expect(declared.size).toBeGreaterThan(5);
    const fromHeader = new Map([...declared.keys()].map((name) => [name, identifierInHeader(header, name)]));
    expect(fromHeader).toEqual(declared);
  });
});

describe('reading interface identifiers', () => {
  const header = 'typedef interface X X;\nMIDL_INTERFACE("4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D")\n    ICoreWebView2Foo : public IUnknown\n{';
  it('finds an interface by its exact name only', () => {
    expect(identifierInHeader(header, 'ICoreWebView2Foo')).toBe('4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d');
    expect(identifierInHeader(header, 'ICoreWebView2Fo')).toBeUndefined();
  });
});
