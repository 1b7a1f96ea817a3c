#pragma once

#include <QString>

namespace configbox {

// The website address as the Website button opens it: "http://" is put in
// front of an address written without a scheme ("www.example.com"); an
// address that names its scheme ("https://...", "HTTP://...", "mailto:...")
// stays as it is, so a second click never adds the prefix twice.
QString websiteAddressWithScheme(const QString& address);

}  // namespace configbox
