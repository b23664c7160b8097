// Line icons on a 24-unit grid, drawn with the current text colour: each is a list of SVG path
// data strings.

/** A circle as path data. */
function circle(cx: number, cy: number, r: number): string {
  return `M${cx - r} ${cy}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
}

/** A rectangle with rounded corners as path data. */
function rect(x: number, y: number, width: number, height: number, r: number): string {
  const w = width - 2 * r;
  const h = height - 2 * r;
  return (
    `M${x + r} ${y}h${w}a${r} ${r} 0 0 1 ${r} ${r}v${h}a${r} ${r} 0 0 1 ${-r} ${r}` +
    `h${-w}a${r} ${r} 0 0 1 ${-r} ${-r}v${-h}a${r} ${r} 0 0 1 ${r} ${-r}z`
  );
}

export const icons = {
  sun: [
    circle(12, 12, 4),
    'M12 2v2M12 20v2M4.93 4.93l1.41 1.41M17.66 17.66l1.41 1.41M2 12h2M20 12h2M6.34 17.66l-1.41 1.41M19.07 4.93l-1.41 1.41',
  ],
  moon: ['M20.5 14.1A8.5 8.5 0 1 1 9.9 3.5a6.8 6.8 0 0 0 10.6 10.6z'],
  flag: ['M5 21V4', 'M5 4h12l-2.5 4.5L17 13H5'],
  'check-square': [rect(3, 3, 18, 18, 3), 'M8 12.5l3 3 5-6.5'],
  'bar-chart': ['M4 20h16', 'M7 16v-5M12 16V6M17 16v-8'],
  settings: [
    'M19.32 9.97L21.85 10.28L21.85 13.72L19.32 14.03L18.61 15.75L20.18 17.75L17.75 20.18L15.75 18.61L14.03 19.32L13.72 21.85L10.28 21.85L9.97 19.32L8.25 18.61L6.25 20.18L3.82 17.75L5.39 15.75L4.68 14.03L2.15 13.72L2.15 10.28L4.68 9.97L5.39 8.25L3.82 6.25L6.25 3.82L8.25 5.39L9.97 4.68L10.28 2.15L13.72 2.15L14.03 4.68L15.75 5.39L17.75 3.82L20.18 6.25L18.61 8.25Z',
    circle(12, 12, 3),
  ],
  check: ['M5 12.5l4.5 4.5L19 7.5'],
  x: ['M6 6l12 12M18 6L6 18'],
  info: [circle(12, 12, 9.5), 'M12 16.5v-5.5M12 7.6v.01'],
  'alert-circle': [circle(12, 12, 9.5), 'M12 7v6M12 16.4v.01'],
  'alert-triangle': [
    'M10.3 4.2L2.4 18a2 2 0 0 0 1.7 3h15.8a2 2 0 0 0 1.7-3L13.7 4.2a2 2 0 0 0-3.4 0z',
    'M12 9.5v4M12 17.2v.01',
  ],
  inbox: ['M3 13h5l1.5 3h5L16 13h5', 'M5.6 5h12.8L21 13v6a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1v-6z'],
  'chevron-down': ['M6 9l6 6 6-6'],
  'chevron-left': ['M15 6l-6 6 6 6'],
  calendar: [rect(3, 4.5, 18, 16.5, 2), 'M3 10h18M8 2.5v4M16 2.5v4'],
  clock: [circle(12, 12, 9.5), 'M12 7v5l3.5 2'],
  plus: ['M12 5v14M5 12h14'],
} satisfies Record<string, string[]>;

export type IconName = keyof typeof icons;

export function isIconName(name: string): name is IconName {
  return Object.hasOwn(icons, name);
}
