#pragma once
// Translates the Designer forms: their texts are written in Swedish, like every text of the
// program, and are answered from the same gettext catalogue as Tr().
#include <QString>
#include <QTranslator>

class TFormTranslator : public QTranslator {
  Q_OBJECT
public:
  using QTranslator::QTranslator;
  // The translation of `sourceText`, or the text itself when the catalogue has none. Qt's own
  // classes (contexts beginning with "Q") are left to Qt's translators.
  QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }

  // Installs the process's form translator once.
  static void Install();
  // After Translation::SetLanguage: every open window retranslates itself.
  static void LanguageChanged();
};

// Tr() for a caption with a mnemonic ("&Avbryt"): the catalogue's text for the caption with
// or without its "&"; a translation without one gets it before its first letter.
QString TrMnemonic(const QString &source);
