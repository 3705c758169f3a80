/*
 * Sets up and takes down the app around one window and the shared settings hub. initialize()
 * writes the hub's values once, applicationDidFinishLaunching() then builds the window, connects
 * hub, router and engines through callbacks and registers the search item, and tearDown() releases
 * window, ads and hub in that order. The callbacks look up the shared objects when they run
 * instead of holding on to them. The rest is fixed data: ad identifiers, search descriptions and
 * keywords.
 */
#include "frame/shell/AppDelegate.h"

#include "ads/ZKAdvertiseController.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/screens/ZKBatchCompressImageViewController.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "compression/screens/ZKDefaultExportFormatViewController.h"
#include "compression/screens/ZKSingleCompressImageViewController.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"
#include "editing/screens/ZKCropVideoEserViewController.h"
#include "editing/screens/ZKOSSplitVideoViewController.h"
#include "editing/screens/ZKSpeedVideoViewController.h"
#include "editing/screens/ZKTrimVideoEserViewController.h"

#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKScreenRouter.h"
#include "frame/screen/ZKTrimScreenRequest.h"
#include "frame/shell/ZKTabBarEorsViewController.h"
#include "frame/ui/ZKWindowRoot.h"
#include "library/screens/ZKAppGroupShareEoesExtension.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/RatingComponent.h"
#include "platform/services/SearchableIndex.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"
#include "settings/shared/ZKQuestionOneEsmoViewController.h"
#include "settings/shared/ZKQuestionThreeEsmoViewController.h"

#include <atomic>
#include <climits>
#include <map>

namespace {

// Process-wide and not tied to a delegate object, so creating a second delegate does not make
// initialize() run again.
std::atomic<bool> s_initialized { false };

// Identifier values of the ad networks and the feedback address. They are settings of
// the app: the ad networks here are local stand-ins that accept any identifier.
constexpr const char* kFeedbackEmail = "support@pellicorn.com";
constexpr const char* kPublisherAccountIdentifier = "1571209377";
constexpr const char* kHouseBannerImageName = "zkos_CustomBannerAdDunsparrel_eose";

// Writes the identifiers of all three networks in every region. The region changes only
// strategyType and the custom banner image, further down in initialize().
void fillAdNetworkIdentifiers(ZKSettingsConfig& hub)
{
    hub.admobBannerAdID = "ca-app-pub-5210836207318416/2631095184";
    hub.admobInterstitialAdID = "ca-app-pub-5210836207318416/7418267451";
    hub.admobAppOpenAdID = "ca-app-pub-5210836207318416/9873120547";
    hub.admobRewardVideoAdID = "ca-app-pub-5210836207318416/3047295816";
    hub.tencentGDTMobSDKAppId = "1205837441";
    hub.tencentBannerAdID = "6093521874816502";
    hub.tencentInterstitialAdID = "2083627149310457";
    hub.tencentAppOpenAdID = "9042716385203147";
    hub.tencentRewardVideoAdID = "4071938526031864";
    hub.tencentInterstitialAdDisplayType = 2;
    hub.bytedanceBUSDKAppId = "5371284";
    hub.bytedanceBannerAdID = "951307824";
    hub.bytedanceInterstitialAdID = "951307825";
    hub.bytedanceAppOpenAdID = "889120463";
    hub.bytedanceRewardVideoAdID = "951307826";
    hub.bytedanceLandscapeInterstitialAdID = "951307827";
    hub.bytedanceLandscapeAppOpenAdID = "889120464";
    hub.bytedanceLandscapeRewardVideoAdID = "951307828";
}

// Works on its own copy, so the caller's string stays as it was. It goes byte by byte, which is
// enough for the ASCII region codes it is used on.
std::string lowercased(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char holds for non-ASCII bytes on many platforms.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}

std::shared_ptr<AppDelegate> AppDelegate::create()
{
    // The layers below the shell find the window through ZKWindowRoot; this delegate's
    // window counts only while it is the application's delegate.
    ZKWindowRoot::setDelegateWindowProvider([]() -> std::shared_ptr<tov::Window> {
        // The cast gives null both when no delegate is set and when the delegate is of another
        // class. An AppDelegate that has not launched yet returns its null window, and in each of
        // these cases ZKWindowRoot falls back to the key window.
        if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(tov::Application::shared().delegate()))
            return delegate->window;
        return nullptr;
    });
    // The constructor is private, so std::make_shared could not reach it. The object has to be
    // owned by a shared_ptr for shared_from_this() to work.
    return std::shared_ptr<AppDelegate>(new AppDelegate());
}

// Takes no window and no delegate object, only the hub. The app-open rule, traced: on a first
// launch isFirstUseApp() is true and the flag is false; on a later launch with a day count of 0 it
// is true; from a count of 1 on it is false again.
void AppDelegate::initialize()
{
    // exchange() sets the flag and returns its old value in one step, so two callers cannot both
    // go on to fill the hub.
    if (s_initialized.exchange(true))
        return;
    auto hub = ZKSettingsConfig::shareInstance();
    hub->admobAdKeyWords = { "video", "compress", "clean", "photo", "视频", "压缩", "照片", "相册", "清理", "工具" };
    hub->liteVersionAppId = kAppStoreIdentifier;
    hub->fadebackEmail = kFeedbackEmail;
    hub->fadebackAppName = "Brimvale";
    hub->artistId = kPublisherAccountIdentifier;
    // Screen appearances alone never reach a full-screen ad.
    hub->viewAppearCountForShowBrimvaleFullScreenAd = LLONG_MAX;
    hub->eventsCountForPromptRate = 1;
    hub->shouldUseAnchoredAdaptiveBannerAd = true;
    // App-open ads only within the first whole day of use; a first launch has no
    // first-use date yet and counts as long ago.
    hub->shouldShowAppOpenAd = !hub->isFirstUseApp() && hub->appShiyKaiqiDeTianShu() < 1;
    hub->shouldBrimvaleInterstitialAdFromBackground = false;
    fillAdNetworkIdentifiers(*hub);
    // The code is lowercased first, so "CN" and "cn" take the same branch. The custom banner image
    // is set only in the other branch; here the hub keeps the value it had.
    if (lowercased(tov::Locale::current().regionCode()) == "cn") {
        hub->strategyType = 5;
    } else {
        hub->strategyType = 0;
        hub->customBannerAdImageName = kHouseBannerImageName;
    }
    hub->initInfoForRate();
    hub->setDisplayMoreAdvertisementBeginDate("2023-08-30");
    // The answer is stored as it is at set-up. Nothing here refreshes it later in the same run,
    // since initialize() does its work once.
    hub->shouldShowMoreAd = hub->isDateAfterShowMoreBrimvaleFunc();
    hub->timeIntervalBetweenBrimvaleInterstitials = 75;
}

// Clears the flag alone and leaves the hub as it is. A test that wants the hub's defaults back
// must drop the hub as well, as tearDown() does.
void AppDelegate::resetInitialization()
{
    s_initialized = false;
}

// Static, so callers need no delegate object. The preference for this delegate's window comes from
// the provider that create() installs.
std::shared_ptr<tov::ViewController> AppDelegate::windowRootViewController()
{
    return ZKWindowRoot::rootViewController();
}

void AppDelegate::applicationDidFinishLaunching()
{
    TOV_ASSERT_MAIN_THREAD("AppDelegate::applicationDidFinishLaunching");
    // The rating component hears of each launch from the system, before the app runs.
    tov::RatingComponent::shared()->applicationLaunched();

    window = tov::Window::create();
    window->setBackgroundColor(tov::SystemColor::systemBackground());
    auto root = ZKTabBarEorsViewController::create();
    // The root controller goes in before makeKeyAndVisible(), so the window has its content when
    // it first shows.
    window->setRootViewController(root);
    const auto opaque = tov::TabBarAppearance::withOpaqueBackground();
    // Both slots take the same opaque appearance, so the tab bar looks alike whether or not the
    // content is scrolled to its edge.
    root->tabBar()->setStandardAppearance(opaque);
    root->tabBar()->setScrollEdgeAppearance(opaque);
    window->makeKeyAndVisible();
    // Taken by reference on purpose: with a plain auto the three assignments below would change a
    // copy and be lost.
    auto& navigationAppearance = tov::NavigationBar::appearance();
    navigationAppearance.standard = tov::NavigationBarAppearance::withDefaultBackground();
    navigationAppearance.scrollEdge = tov::NavigationBarAppearance::withDefaultBackground();
    navigationAppearance.compact = tov::NavigationBarAppearance::withDefaultBackground();

    auto hub = ZKSettingsConfig::shareInstance();
    hub->configBrimvaleAnalyticsWhenAppDidLaunched();
    // These two callbacks say yes whenever they are asked. They are separate from the
    // shouldShowAppOpenAd flag that initialize() works out.
    hub->showFullAdBlock = [] { return true; };
    hub->shouldShowAppOpenAdBlock = [] { return true; };
    // Looks the hub up at the time of the touch instead of capturing the local one, so the action
    // stored in the hub holds no pointer back to its owner.
    hub->customBannerAdTouchAction = [] { ZKSettingsConfig::shareInstance()->openAppStorePageForAppId(kDunsparrelStoreIdentifier); };
    tov::Application::shared().idleTimerDisabled = true;
    FenwaImagePickerConfig::sharedInstance()->setAppAlbumName("Compressed");
    // Until this runs the router has no factory for the feature screens and answers null for them.
    registerScreenRoutes();
    // The device's share sheets offer the app's own extension from now on.
    ZKAppGroupShareEoesExtension::install();
    // The engine stays below the UI: it is handed the hub's tip HUD for its "Failed" tip.
    ZKAssetModelCompressEocuUtil::shareInstance()->setTipPresenter([](const std::string& message) {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(message);
    });
    // The split engine gets the same presenter as the compress engine, so the tips of both appear
    // in one place.
    ZKAssetModelSplitVideoEmslUtil::shareInstance()->setTipPresenter([](const std::string& message) {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(message);
    });
    setupSpotlight();
}

// Sets one factory per route. The lambdas capture nothing, so they do not depend on a delegate
// being alive and tests can call this without a launch. Only the TrimVideo and HelpPage factories
// read the request; the others build a plain screen whatever it holds.
void AppDelegate::registerScreenRoutes()
{
    using Route = ZKScreenRouter::Route;
    auto& router = ZKScreenRouter::shared();
    router.setFactory(Route::CompressVideo, [](const auto&) { return ZKCompressVideoEmslViewController::create(); });
    router.setFactory(Route::SingleCompressImage, [](const auto&) { return ZKSingleCompressImageViewController::create(); });
    router.setFactory(Route::BatchCompressImage, [](const auto&) { return ZKBatchCompressImageViewController::create(); });
    router.setFactory(Route::TrimVideo, [](const ZKScreenRouter::Request& request) {
        auto screen = ZKTrimVideoEserViewController::create();
        // The pointer form of std::any_cast gives null instead of throwing when the subject is
        // empty or of another type. The caller then gets a trim screen with nothing set, not a
        // null one. The subject must hold a ZKTrimScreenRequest by value to match.
        if (const auto* trim = std::any_cast<ZKTrimScreenRequest>(&request.subject)) {
            screen->setCurrentURL(trim->currentURL);
            screen->setNextType(trim->nextType);
            screen->setSourceFileName(trim->sourceFileName);
            screen->setVideoAsset(trim->videoAsset);
            screen->setIsCompressTrim(trim->isCompressTrim);
            screen->setDelegate(trim->delegate);
        }
        return screen;
    });
    router.setFactory(Route::DefaultExportFormat, [](const auto&) { return ZKDefaultExportFormatViewController::create(); });
    router.setFactory(Route::CropVideo, [](const auto&) { return ZKCropVideoEserViewController::create(); });
    router.setFactory(Route::SpeedVideo, [](const auto&) { return ZKSpeedVideoViewController::create(); });
    router.setFactory(Route::SplitVideo, [](const auto&) { return ZKOSSplitVideoViewController::create(); });
    // Help pages by number: 1 frees up storage, 3 makes a video smaller.
    router.setFactory(Route::HelpPage, [](const ZKScreenRouter::Request& request) -> std::shared_ptr<tov::ViewController> {
        // The type must be exactly int64_t: a request that holds an int, or nothing, gives null
        // here and so no screen.
        const auto* page = std::any_cast<int64_t>(&request.subject);
        if (!page)
            return nullptr;
        if (*page == 1)
            return ZKQuestionOneEsmoViewController::create();
        if (*page == 3)
            return ZKQuestionThreeEsmoViewController::create();
        // A number without a page, such as 2, is answered with null, so callers must be ready for
        // no screen.
        return nullptr;
    });
}

// This can come many times in one run, and nothing here remembers earlier calls. What has been
// done already is for the hub to tell.
void AppDelegate::applicationDidBecomeActive()
{
    ZKSettingsConfig::shareInstance()->checkPrivacyPermissionsAndLoadAdvertiseIfReady();
}

void AppDelegate::applicationWillEnterForeground()
{
    // The rating component counts a return to the app as a use, as the system tells it.
    tov::RatingComponent::shared()->applicationWillEnterForeground();
}

void AppDelegate::tearDown()
{
    TOV_ASSERT_MAIN_THREAD("AppDelegate::tearDown");
    // The screens go while the ad layer and the services they call are there: a screen
    // that reappears under a dismissed interstitial still asks for its banner.
    if (window) {
        // reset() only drops this delegate's reference, so close() has to come first to take the
        // screens down even if something else still holds the window.
        window->close();
        window.reset();
    }
    ZKAdvertiseController::resetSharedInstances();
    // The flag of initialize() stays set, so a hub created after this is not filled again unless
    // resetInitialization() is called first.
    ZKSettingsConfig::resetShareInstance();
}

// Builds the item from the first preferred language and hands it over without a completion
// callback, so launch does not wait for the index or learn the outcome.
void AppDelegate::setupSpotlight()
{
    if (!tov::SearchableIndex::isIndexingAvailable())
        return;
    tov::SearchableItem item;
    item.attributeSet.contentType = "public.data";
    item.attributeSet.title = "Skerrow";
    const auto languages = tov::Locale::preferredLanguages();
    // The descriptions are keyed by bare codes such as "pt", so the first preferred language is
    // reduced to its language code. An empty list means English.
    const std::string language = languages.empty() ? "en" : tov::Locale(languages.front()).languageCode();
    item.attributeSet.contentDescription = spotlightDescriptionForLanguage(language);
    item.attributeSet.keywords = spotlightKeywords();
    // The identifier is the same at each launch, so the index is given the same item again and not
    // a new one per launch.
    item.uniqueIdentifier = kSpotlightUniqueIdentifier;
    item.domainIdentifier = tov::Bundle::main()->bundleIdentifier() + ".keywords";
    tov::SearchableIndex::defaultSearchableIndex()->indexSearchableItems({ item }, nullptr);
}

// Matches the whole key, case included: "zh" finds the Chinese text, while "sv" or a longer tag
// such as "zh-Hans" falls back to English.
std::string AppDelegate::spotlightDescriptionForLanguage(const std::string& languageCode)
{
    static const std::map<std::string, std::string> kDescriptions {
        { "de", "Foto, mp4, mov komprimieren, Dateigröße" },
        { "en", "Compress photo,mp4,mov,file size" },
        { "es", "Comprimir foto, mp4, mov, tamaño de archivo" },
        { "fr", "Compresser photo, mp4, mov, taille de fichier" },
        { "it", "Comprimi foto, mp4, mov, dimensione file" },
        { "ja", "写真・mp4・movを圧縮、ファイルサイズ" },
        { "ko", "사진, mp4, mov 압축, 파일 크기" },
        { "pt", "Comprimir foto, mp4, mov, tamanho do arquivo" },
        { "ru", "Сжатие фото, mp4, mov, размер файла" },
        { "th", "บีบอัดรูปภาพ mp4 mov ขนาดไฟล์" },
        { "vi", "Nén ảnh, mp4, mov, dung lượng tệp" },
        { "zh", "压缩照片、mp4、mov，减小文件大小" },
    };
    auto it = kDescriptions.find(languageCode);
    // at("en") throws if the key is missing, so the English row has to stay in the table.
    return it != kDescriptions.end() ? it->second : kDescriptions.at("en");
}

// Returns one list for all users, whatever their language, unlike the description. The list is a
// static local, so the reference stays valid after the call. A word that two languages share, such
// as "comprimir", stands in it once.
const std::vector<std::string>& AppDelegate::spotlightKeywords()
{
    // English, Chinese, Japanese, Korean, Vietnamese, Thai, Russian, French, Portuguese,
    // Spanish, German, Italian and Indonesian words about shrinking, converting,
    // splitting and trimming videos and photos and saving space.
    static const std::vector<std::string> kKeywords {
        "compress",
        "compressor",
        "compression",
        "shrink",
        "reduce",
        "resize",
        "smaller",
        "file size",
        "video size",
        "mp4",
        "mov",
        "m4v",
        "hevc",
        "h.264",
        "h.265",
        "resolution",
        "bit rate",
        "frame rate",
        "convert",
        "converter",
        "split",
        "splitter",
        "trim",
        "cut",
        "crop",
        "speed",
        "slow motion",
        "storage",
        "free up space",
        "clean",
        "photo",
        "image",
        "jpeg",
        "png",
        "batch",
        "压缩",
        "视频压缩",
        "照片压缩",
        "图片压缩",
        "缩小",
        "减小体积",
        "文件大小",
        "分辨率",
        "码率",
        "帧率",
        "转换",
        "格式转换",
        "分割",
        "剪切",
        "裁剪",
        "变速",
        "清理",
        "存储空间",
        "批量",
        "工具",
        "圧縮",
        "動画圧縮",
        "写真圧縮",
        "画像圧縮",
        "容量",
        "縮小",
        "変換",
        "トリミング",
        "解像度",
        "ストレージ",
        "空き容量",
        "一括",
        "압축",
        "동영상 압축",
        "사진 압축",
        "용량 줄이기",
        "크기 조절",
        "변환",
        "자르기",
        "분할",
        "해상도",
        "저장 공간",
        "일괄",
        "nén",
        "nén video",
        "nén ảnh",
        "giảm dung lượng",
        "chuyển đổi",
        "cắt video",
        "chia video",
        "độ phân giải",
        "bộ nhớ",
        "giải phóng dung lượng",
        "บีบอัด",
        "บีบอัดวิดีโอ",
        "บีบอัดรูป",
        "ลดขนาด",
        "แปลงไฟล์",
        "ตัดวิดีโอ",
        "ความละเอียด",
        "พื้นที่จัดเก็บ",
        "сжатие",
        "сжать видео",
        "сжать фото",
        "уменьшить размер",
        "конвертер",
        "обрезать",
        "разделить",
        "разрешение",
        "память",
        "освободить место",
        "compresser",
        "compression vidéo",
        "compresser photo",
        "réduire la taille",
        "convertisseur",
        "couper",
        "découper",
        "rogner",
        "résolution",
        "stockage",
        "libérer de l'espace",
        "comprimir",
        "compressor de vídeo",
        "comprimir foto",
        "reduzir tamanho",
        "conversor",
        "cortar",
        "dividir",
        "resolução",
        "armazenamento",
        "comprimir vídeo",
        "compresor",
        "reducir tamaño",
        "convertidor",
        "recortar",
        "dividir vídeo",
        "resolución",
        "almacenamiento",
        "liberar espacio",
        "komprimieren",
        "Video komprimieren",
        "Foto komprimieren",
        "verkleinern",
        "Dateigröße reduzieren",
        "Konverter",
        "schneiden",
        "teilen",
        "Auflösung",
        "Speicherplatz",
        "comprimere",
        "comprimi video",
        "comprimi foto",
        "ridurre dimensione",
        "convertitore",
        "tagliare",
        "dividere",
        "risoluzione",
        "spazio di archiviazione",
        "kompres",
        "kompres video",
        "kompres foto",
        "perkecil ukuran",
        "konverter",
        "potong video",
        "resolusi",
        "penyimpanan",
    };
    return kKeywords;
}
