#pragma once

#include <functional>
#include <memory>

namespace tavo {

// The print-layout operations of the sale controller that the configuration
// dialog offers: open the designer of the ticket or box layout, or restore the
// built-in layout. The sale subsystem registers the factory; the dialog
// creates one instance when it opens and frees it when it closes.
class IPDVImpressaoTemplates {
public:
    virtual ~IPDVImpressaoTemplates() = default;
    virtual void ConfigurarImpressaoIngresso() = 0;
    virtual void RestaurarImpressaoIngresso() = 0;
    virtual void ConfigurarImpressaoCamarote() = 0;
    virtual void RestaurarImpressaoCamarote() = 0;
};

class TPDVImpressaoTemplates {
public:
    using TFactory = std::function<std::unique_ptr<IPDVImpressaoTemplates>()>;

    // Registers (or, with an empty factory, removes) the provider.
    static void RegisterFactory(TFactory factory);
    // A new instance, or nullptr while no provider is registered.
    static std::unique_ptr<IPDVImpressaoTemplates> Create();
};

} // namespace tavo
