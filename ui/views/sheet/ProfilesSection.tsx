import { ProfileList } from '../header/ProfileList';
import { useI18n } from '../../settings/i18n';

export function ProfilesSection() {
  const { t } = useI18n();
  return (
    <section class="psec">
      <p class="psec__lead">{t().profilesLead}</p>
      <ProfileList />
    </section>
  );
}
