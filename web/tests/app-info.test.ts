import { describe, expect, it } from 'vitest';

import { platformText, versionText } from '../src/lib/app-info';

describe('platformText', () => {
  it.each([
    ['macos', 'x86_64', 'macOS · x86_64'],
    ['windows', 'aarch64', 'Windows · aarch64'],
    ['linux', 'x86_64', 'Linux · x86_64'],
    ['freebsd', 'riscv64', 'freebsd · riscv64'],
    ['Linux', 'x86_64', 'Linux · x86_64'],
    ['toString', 'x86_64', 'toString · x86_64'],
  ])('%s on %s reads %j', (platform, arch, text) => {
    expect(platformText(platform, arch)).toBe(text);
  });

  it('puts a "v" in front of the version', () => {
    expect(versionText('1.0.1')).toBe('v1.0.1');
  });
});
