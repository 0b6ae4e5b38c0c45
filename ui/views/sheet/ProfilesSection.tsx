import { useI18n } from '../../settings/i18n';
import { ProfileList } from '../header/ProfileList';

export function ProfilesSection() {
  const { t } = useI18n();
  return (
    <section className="psec">
      <p className="psec__lead">{t.profilesLead}</p>
      <ProfileList />
    </section>
  );
}
