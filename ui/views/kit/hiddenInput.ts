/** Keeps a native input out of sight while the element drawn around it is what the eye and the pointer use. */
export const HIDDEN_INPUT = {
  position: 'absolute',
  width: '1px',
  height: '1px',
  margin: '-1px',
  padding: 0,
  overflow: 'hidden',
  clip: 'rect(0 0 0 0)',
  'clip-path': 'inset(50%)',
  border: 0,
  'white-space': 'nowrap',
} as const;
