#pragma once

#include "ui/legal/terms_document.h"

// The five records of the terms document, one source file per language.
namespace varnek::terms_texts {

// The address of the project's source repository, where questions and disputes go.
QString projectRepository();

TermsText simplifiedChinese();
TermsText traditionalChinese();
TermsText english();
TermsText japanese();
TermsText korean();

}  // namespace varnek::terms_texts
