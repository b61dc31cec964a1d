/*
 * Builds the English terms as one value: the labels of the acceptance and declined screens, then
 * eighteen numbered sections, each a heading with one or two paragraphs. The wording is fixed at
 * compile time except for the repository reference, which is put into the closing section on each
 * call. TermsGate gets its document through TermsDocument::forLanguage, hands it to the declined
 * screen and keeps its code as the language in use. The gate compares version numbers, not
 * wording, so an edit to the text alone does not make anyone who has already accepted be asked
 * again.
 */
#include "ui/legal/terms_texts.h"

namespace varnek::terms_texts {

// The version in the effective line is plain text, separate from TermsGate::kCurrentTermsVersion,
// which decides who is asked. Section 18 promises renewed acceptance after a substantive change,
// so such a change needs both raised, and the line in the other languages too. With the constant
// at 5, a stored 4 gives 4 >= 5, which is false, and the terms are shown; a stored 5 passes and
// the child is built at once. Raising only the text would leave earlier acceptances standing;
// raising only the constant would ask again under the old number.
TermsText english() {
    // Designated initialisers must follow the order in which TermsText declares its fields; a
    // field left out takes its default, so a forgotten label shows up only on screen. The compiler
    // joins adjacent literals with nothing between them, so the space ending a piece separates the
    // words: "covers " and "downloading, " give "covers downloading, ". The closing .arg() applies
    // to the last paragraph alone and replaces its %1 with projectRepository(); without the marker
    // Qt prints a warning and the reference is missing. Section numbers are typed into the
    // headings, so inserting a section means renumbering those after it.
    return TermsText{
        .code = QStringLiteral("en"),
        .languageName = QStringLiteral("English"),
        .title = QStringLiteral("Varnek User Agreement and Disclaimer"),
        .effectiveLine = QStringLiteral("Effective 2026-11-27 · Version 5"),
        .closeLabel = QStringLiteral("Close"),
        .notice =
            QStringLiteral("IMPORTANT: Varnek is not an official emergency-alert terminal. It does "
                           "not replace JMA, CWA, CENC, government authorities, emergency "
                           "broadcasts, local alarms, or instructions from responders. You may not "
                           "use the app without accepting this agreement."),
        .agreeLabel = QStringLiteral(
            "I have read, understood, and agree to this User Agreement and Disclaimer"),
        .diagnosticsLabel =
            QStringLiteral("Optional: I separately consent to anonymous crash and error "
                           "diagnostics (off by default; withdrawable in Settings)"),
        .acceptLabel = QStringLiteral("Agree and continue"),
        .declineLabel = QStringLiteral("Do not agree"),
        .declinedTitle =
            QStringLiteral("Varnek cannot be used without accepting the User Agreement"),
        .declinedMessage =
            QStringLiteral("You may review the agreement again or close the application."),
        .reviewLabel = QStringLiteral("Review agreement"),
        .exitLabel = QStringLiteral("Close application"),
        .sections = {{
            {QStringLiteral("1. Parties, scope, and acceptance"),
             {QStringLiteral(
                  "This agreement is between you and the operator of Varnek and covers "
                  "downloading, "
                  "installing, starting, accessing and using the program. By accepting, ticking "
                  "the "
                  "confirmation or using the program you confirm that you have read it."),
              QStringLiteral(
                  "The main screen, the map and every network feature stay locked until you "
                  "actively accept. If you do not agree, stop using Varnek and uninstall it.")}},
            {QStringLiteral("2. Nature of the service and official information"),
             {QStringLiteral(
                  "Varnek aggregates, visualises and estimates earthquake information and supports "
                  "exercises. It is not a government-certified emergency-alert terminal, an "
                  "earthquake-prediction platform or an emergency command system."),
              QStringLiteral(
                  "What it shows from CENC, JMA, NIED, CWA, USGS, EMSC and other sources is not "
                  "the official publication of those agencies.")}},
            {QStringLiteral("3. Sources, delay, and estimation error"),
             {QStringLiteral(
                  "Information may be delayed, omitted, duplicated, misaligned or interrupted, for "
                  "example by upstream failures, format changes, network congestion, maintenance, "
                  "regional restrictions, expired authorisation, device sleep, power saving, "
                  "notification permissions or the shutdown of outside services."),
              QStringLiteral(
                  "Intensities, hypocentres, depths, magnitudes, tsunami information, P and S wave "
                  "extents and arrival times are estimates and may contain significant errors.")}},
            {QStringLiteral("4. Official warnings and emergency action"),
             {QStringLiteral(
                 "Instructions of the authorities, official broadcasts and emergency responders "
                 "always take priority. If you feel shaking, receive an official warning or are in "
                 "danger, act at once to protect yourself instead of consulting Varnek.")}},
            {QStringLiteral("5. Earthquake prediction and publication restrictions"),
             {QStringLiteral(
                 "Publishing earthquake predictions is regulated in mainland China (Law on "
                 "Protecting Against and Mitigating Earthquake Disasters), Japan (Meteorological "
                 "Service Act) and Taiwan (Disaster Prevention and Protection Act). Varnek's "
                 "results "
                 "are not predictions, and the program must not be used to create or spread "
                 "predictions, false alerts or reports that look official.")}},
            {QStringLiteral("6. Prohibited high-risk use"),
             {QStringLiteral(
                 "Do not use Varnek in nuclear, aviation, railway, maritime, medical, chemical, "
                 "energy, industrial-control, autonomous-driving, financial-trading or other "
                 "high-risk safety systems.")}},
            {QStringLiteral("7. User duties and lawful use"),
             {QStringLiteral(
                  "You are responsible for your device's time, network, notification, volume and "
                  "power settings. Do not commit crimes with the program, attack its services, "
                  "scrape data in bulk, spread false disaster information or imitate official "
                  "warnings."),
              QStringLiteral(
                  "Comply with the law and with the terms of outside data sources. Do not remove "
                  "rights notices, market the program as officially certified, or sell warnings or "
                  "broadcast them publicly without authorisation.")}},
            {QStringLiteral("8. Minors"),
             {QStringLiteral(
                 "Minors use Varnek under the guidance of a parent or guardian, whose consent may "
                 "be "
                 "required. Guardians explain estimation error, the priority of official "
                 "information and how to act in an emergency.")}},
            {QStringLiteral("9. Privacy and local data"),
             {QStringLiteral(
                  "An account is required. Settings, the device identity, learning data and "
                  "source-model data are stored on your device. After acceptance the program "
                  "registers, when online, the device identifier, the first public IP address, the "
                  "operating system, the architecture and the version; first-device records are "
                  "kept for 90 days."),
              QStringLiteral(
                  "Account features keep usage-day and streak records for medals (counted in Japan "
                  "time), which are deleted with the account. Only supported preferences are "
                  "uploaded, and synchronisation and backups can be switched off. Sources that the "
                  "program contacts directly process request data under their own policies.")}},
            {QStringLiteral("10. Separate consent for anonymous diagnostics"),
             {QStringLiteral(
                 "Accepting this agreement is no consent to telemetry. Anonymous crash and error "
                 "diagnostics are a separate, optional choice that is off by default. A report may "
                 "contain crash stacks, the version, the runtime environment, the device type and "
                 "limited diagnostics, but no host or user name, and a device identifier only when "
                 "the deployment is configured to include it. You can withdraw consent in the "
                 "settings at any time.")}},
            {QStringLiteral("11. Retention, access, and deletion"),
             {QStringLiteral(
                 "You can switch off sources, diagnostics, sounds and speech and delete local "
                 "data. "
                 "Uninstalling ends local retention but does not delete what third parties have "
                 "already processed.")}},
            {QStringLiteral("12. Third-party data, maps, and open source"),
             {QStringLiteral(
                 "Outside data, maps, fonts, icons, certificates, interfaces, sites and services "
                 "are "
                 "controlled by others and not warranted. Maps are neither surveying results nor "
                 "legal boundaries. Open-source licences remain unaffected.")}},
            {QStringLiteral("13. Closed-source proprietary software, IP, and license scope"),
             {QStringLiteral(
                 "Varnek is proprietary software. You receive a personal, non-exclusive, "
                 "non-transferable licence to use it; all other rights stay with the operator. Do "
                 "not copy, modify, decompile, resell or redistribute it beyond what law or the "
                 "licences of its open-source parts allow.")}},
            {QStringLiteral("14. Changes, interruption, and updates"),
             {QStringLiteral(
                 "The operator may fix defects, change sources, alter algorithms and suspend "
                 "features. Updates may change displays, estimates, compatibility and local data "
                 "formats.")}},
            {QStringLiteral("15. Disclaimer of warranties"),
             {QStringLiteral(
                 "As far as the law permits, Varnek is provided \"as is\" and \"as available\", "
                 "without warranties of merchantability, fitness for a particular purpose, "
                 "non-infringement, accuracy, freedom from malware, or uninterrupted and "
                 "error-free "
                 "operation.")}},
            {QStringLiteral("16. Limitation of liability and consumer rights"),
             {QStringLiteral(
                  "As far as the law permits, the operator is not liable for losses caused by "
                  "delay, "
                  "wrong information, model error, network failure, device settings, notification "
                  "failure, the shutdown of outside services, crashes, disregard of official "
                  "warnings or reliance on the program, nor for indirect or consequential loss. "
                  "Any "
                  "remaining liability is limited to the amount you paid, which is zero for this "
                  "free program."),
              QStringLiteral(
                  "These limits do not apply to wilful misconduct, gross negligence, death, "
                  "personal injury or anything the law does not allow to be limited; mandatory "
                  "consumer rights remain.")}},
            {QStringLiteral("17. Governing law and disputes"),
             {QStringLiteral(
                 "The mandatory law of the operator's location, of your habitual residence and of "
                 "the place of use applies; non-waivable consumer rights in mainland China, Japan "
                 "and Taiwan take priority. Raise disputes first through the project's repository, "
                 "then with a competent court or dispute-resolution body.")}},
            {QStringLiteral("18. Updates, entire agreement, and contact"),
             {QStringLiteral(
                  "Substantive changes raise the version and require renewed acceptance. This "
                  "agreement and the in-app risk notices are the entire arrangement; an invalid "
                  "clause leaves the others valid. Contact: the issue tracker of the project's own "
                  "source repository, %1."
                  " This document is not formal legal advice.")
                  .arg(projectRepository())}},
        }},
    };
}

}  // namespace varnek::terms_texts
