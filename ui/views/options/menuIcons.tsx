import { Icon } from '../icons';

export function CheckIcon() {
  return <Icon><path d="M3.5 8.5l3 3 6-7" /></Icon>;
}

export function PencilIcon() {
  return <Icon><path d="M10.5 2.5l3 3-8 8H2.5v-3zM9 4l3 3" /></Icon>;
}
