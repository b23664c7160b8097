// How the settings view names the platform the program runs on.

const platformNames: Record<string, string> = {
  macos: 'macOS',
  windows: 'Windows',
  linux: 'Linux',
};

/** "Linux · x86_64": the platform's display name (unknown ones as they are) and the architecture. */
export function platformText(platform: string, arch: string): string {
  const name = Object.hasOwn(platformNames, platform) ? platformNames[platform] : platform;
  return `${name ?? platform} · ${arch}`;
}

/** "v1.0.1". */
export function versionText(version: string): string {
  return `v${version}`;
}
