import com.boltwick.robotworkshop.GameNative;
import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashSet;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.atomic.AtomicReference;
import java.util.stream.Stream;

import javax.imageio.ImageIO;

/**
 * Plays the app's Java part against the real native library in this JVM: a renderer thread
 * creates the surface and draws frames, touches and keys are forwarded in view coordinates, and
 * every message the game sends is checked as it arrives through GameNative.receiveMessage.
 * Prints one line per check; any failed check makes the exit status 1.
 */
public final class GameNativeTest {
    private static final int WIDTH = 768;
    private static final int HEIGHT = 1024;
    private static final int FRAMES_PER_SECOND = 60;
    private static final String MAIN = "Boltwick Main Screen";
    private static final String GAME_SELECTION = "Boltwick GameSelection Screen";

    private record Message(String name, String params, Thread thread) {
        @Override
        public String toString() {
            return name + " " + params;
        }
    }

    private static final List<Message> messages = new ArrayList<>();
    private static final List<String> logLines = new ArrayList<>();
    private static volatile String throwOnMessage;
    private static final AtomicReference<Thread> rendererThread = new AtomicReference<>();
    private static final ExecutorService renderer = Executors.newSingleThreadExecutor(r -> {
        Thread thread = new Thread(r, "renderer");
        rendererThread.set(thread);
        return thread;
    });
    private static int failures;
    private static int checks;

    public static void main(String[] args) throws Exception {
        Path dataDir = Files.createTempDirectory("boltwick-jni-");
        try {
            runAll(dataDir);
        } finally {
            if (promotionServer != null) promotionServer.stop(0);
            renderer.shutdownNow();
            deleteTree(dataDir);
        }
        System.out.println(checks + " checks, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    private static void runAll(Path dataDir) throws Exception {
        loadsTheLibraryWithJniOneFour();
        GameNative.setHost(new GameNative.Host() {
            @Override
            public void receiveMessage(String name, String jsonParams) {
                synchronized (messages) {
                    messages.add(new Message(name, jsonParams, Thread.currentThread()));
                }
                if (name.equals(throwOnMessage)) {
                    throw new IllegalStateException("the host cannot show " + name);
                }
            }

            @Override
            public void receiveLog(int level, String line) {
                synchronized (logLines) {
                    logLines.add(line);
                }
            }
        });

        startPromotionServer();
        firstSurfaceLaunchesTheMainMenu(dataDir);
        anExceptionInTheHostIsClearedAndTheGameCarriesOn();
        theFrameCopiesAsANonBlankPicture(dataDir);
        onlyTheChangedPartIsCopiedAndMatchesAWholeCopy();
        aTapOnPlayInViewCoordinatesOpensModeSelection();
        aSecondSurfaceRunsNoSecondLaunch();
        theBackKeyFromAnotherThreadReachesTheGameOnItsThread();
        pauseClosesTheSessionWithAnEmptyDictionary();
        theDeviceInformationCallbackReachesTheGame(dataDir);
        theBackKeyOnTheMainMenuQuits();
        everyMessageArrivedOnTheRendererThread();
    }

    // --- the checks -----------------------------------------------------------------------

    private static void loadsTheLibraryWithJniOneFour() {
        int version = 0;
        try {
            // Loading the class loads the library, which runs JNI_OnLoad; the VM refuses a
            // library whose JNI_OnLoad returns a version it does not know.
            version = GameNative.nativeJniVersion();
            check(true, "the library loads into the VM");
        } catch (UnsatisfiedLinkError e) {
            check(false, "the library loads into the VM: " + e);
        }
        check(version == 0x00010004,
              "JNI_OnLoad returned JNI_VERSION_1_4 (got 0x" + Integer.toHexString(version) + ")");
    }

    private static void firstSurfaceLaunchesTheMainMenu(Path dataDir) throws Exception {
        String assets = System.getProperty("boltwick.assets", "");
        check(new File(assets, "Play-Butt-1.png").isFile(), "the built assets are at " + assets);
        GameNative.nativeSetPaths(assets, dataDir.toString());
        onRenderer(() -> GameNative.nativeInit(WIDTH, HEIGHT));
        List<Message> launch = takeMessages();
        check(launch.contains(message("startFlurry", screenName(MAIN))),
              "startFlurry for the main menu arrives through receiveMessage: " + launch);
        check(launch.contains(message("getInformationOfDevice", "null")),
              "the main menu asks for the device information: " + launch);
        check(Files.isRegularFile(dataDir.resolve("settings.sqlite")),
              "the settings store was opened in the writable directory");

        // Moving the store under a running game would lose what it holds.
        Path elsewhere = Files.createDirectory(dataDir.resolve("elsewhere"));
        GameNative.nativeSetPaths(assets, elsewhere.toString());
        renderFrames(1);
        check(!Files.exists(elsewhere.resolve("settings.sqlite")),
              "nativeSetPaths after the first surface is ignored");
    }

    private static void anExceptionInTheHostIsClearedAndTheGameCarriesOn() throws Exception {
        // The main menu asks for an advertisement 1.8 s after it opens.
        throwOnMessage = "showCharBoast";
        renderSeconds(1.9);
        throwOnMessage = null;
        List<Message> opening = takeMessages();
        check(containsInOrder(opening, message("showCharBoast", "null")),
              "showCharBoast arrives with \"null\" parameters: " + opening);
        check(logContains("GameNative.receiveMessage(\"showCharBoast\") threw "
                          + "java.lang.IllegalStateException: the host cannot show showCharBoast"),
              "the exception thrown by receiveMessage was logged");
        // Frames go on: with an exception left pending -Xcheck:jni would stop the VM here.
        renderSeconds(1.5);
    }

    private static void theFrameCopiesAsANonBlankPicture(Path dataDir) throws Exception {
        int bytes = WIDTH * HEIGHT * 4;
        ByteBuffer small = ByteBuffer.allocateDirect(bytes - 1);
        check(onRenderer(() -> GameNative.nativeCopyFrame(small)) == -1,
              "a buffer one byte short is refused with -1");
        ByteBuffer heap = ByteBuffer.allocate(bytes);
        check(onRenderer(() -> GameNative.nativeCopyFrame(heap)) == -1,
              "a buffer that is not direct is refused with -1");

        ByteBuffer rgba = ByteBuffer.allocateDirect(bytes);
        int copied = onRenderer(() -> GameNative.nativeCopyFrame(rgba));
        check(copied == bytes, "the frame copy fills width x height x 4 bytes (got " + copied + ")");

        BufferedImage picture = toImage(rgba);
        Set<Integer> colours = new HashSet<>();
        int opaque = 0;
        for (int y = 0; y < HEIGHT; y += 4) {
            for (int x = 0; x < WIDTH; x += 4) {
                int argb = picture.getRGB(x, y);
                colours.add(argb);
                if ((argb >>> 24) == 0xFF) opaque++;
            }
        }
        check(colours.size() > 100, "the frame is not blank (" + colours.size() + " colours)");
        check(opaque == (WIDTH / 4) * (HEIGHT / 4), "every pixel of the frame is opaque");

        // Top row first: the play button's own colour lies where the view coordinates put the
        // button, and not at the points mirrored top to bottom.
        int buttonColour = mostCommonOpaqueColour(
                new File(System.getProperty("boltwick.assets", ""), "Play-Butt-1.png"));
        int buttonY = Math.round(HEIGHT - 0.4f * HEIGHT);
        check(picture.getRGB(300, buttonY) == buttonColour
                      && picture.getRGB(WIDTH - 300, buttonY) == buttonColour,
              String.format("the play button's colour %08x is at view row %d", buttonColour,
                            buttonY));
        check(picture.getRGB(300, HEIGHT - buttonY) != buttonColour,
              "the mirrored row does not show the play button");

        File png = new File(System.getProperty("boltwick.frameOut",
                                               dataDir.resolve("frame.png").toString()));
        check(ImageIO.write(picture, "png", png), "the frame is written as a PNG: " + png);
        BufferedImage back = ImageIO.read(png);
        check(back != null && back.getWidth() == WIDTH && back.getHeight() == HEIGHT
                      && back.getRGB(WIDTH / 2, HEIGHT / 2) == picture.getRGB(WIDTH / 2, HEIGHT / 2),
              "the PNG reads back with the frame's size and pixels");
    }

    private static void onlyTheChangedPartIsCopiedAndMatchesAWholeCopy() throws Exception {
        int bytes = WIDTH * HEIGHT * 4;
        int[] rect = new int[4];
        ByteBuffer kept = ByteBuffer.allocateDirect(bytes);
        check(onRenderer(() -> GameNative.nativeCopyFrameRect(ByteBuffer.allocateDirect(bytes - 1),
                                                             rect)) == -1,
              "a rectangle copy into a buffer one byte short is refused with -1");
        check(onRenderer(() -> GameNative.nativeCopyFrameRect(kept, new int[3])) == -1,
              "a rectangle copy with an int[3] is refused with -1");
        check(onRenderer(() -> GameNative.nativeCopyFrame(kept)) == bytes, "a whole copy first");
        check(onRenderer(() -> GameNative.nativeCopyFrameRect(kept, rect)) == 0
                      && rect[2] == 0 && rect[3] == 0,
              "right after a copy nothing has changed: 0 bytes and an empty rectangle");

        // Holding the play button shows its pressed picture: only the button is drawn again.
        float x = 0.5f * WIDTH;
        float y = HEIGHT - 0.4f * HEIGHT;
        onRenderer(() -> GameNative.nativeTouchesBegin(7, x, y));
        renderFrames(2);
        int copied = onRenderer(() -> GameNative.nativeCopyFrameRect(kept, rect));
        check(copied == rect[2] * rect[3] * 4 && copied > 0 && copied < bytes / 4,
              "the pressed button alone is copied (" + copied + " bytes)");
        check(rect[0] <= x && x < rect[0] + rect[2] && rect[1] <= y && y < rect[1] + rect[3]
                      && rect[0] >= 0 && rect[1] >= 0 && rect[0] + rect[2] <= WIDTH
                      && rect[1] + rect[3] <= HEIGHT,
              String.format("the rectangle %d,%d %dx%d holds the button, top row first",
                            rect[0], rect[1], rect[2], rect[3]));
        ByteBuffer whole = ByteBuffer.allocateDirect(bytes);
        check(onRenderer(() -> GameNative.nativeCopyFrame(whole)) == bytes, "a whole copy again");
        check(kept.equals(whole), "the old frame with the rectangle written in is the new frame");

        onRenderer(() -> GameNative.nativeTouchesCancel(new int[] {7}, new float[] {x},
                                                        new float[] {y}));
        renderFrames(2);
        onRenderer(() -> GameNative.nativeCopyFrameRect(kept, rect));
        check(onRenderer(() -> GameNative.nativeCopyFrame(whole)) == bytes && kept.equals(whole),
              "after the button is let go, the rectangle copy again makes the whole frame");
        takeMessages();
    }

    private static void aTapOnPlayInViewCoordinatesOpensModeSelection() throws Exception {
        // The play button comes to rest centred at 50 % of the width and 40 % of the height,
        // counted from the bottom; the view counts from the top.
        float x = 0.5f * WIDTH;
        float y = HEIGHT - 0.4f * HEIGHT;

        // The same point without turning y over lies on no button.
        tap(1, x, HEIGHT - y);
        renderFrames(2);
        check(takeMessages().isEmpty(), "a tap at the mirrored point does nothing");

        // A touch on the button that the system cancels chooses nothing.
        onRenderer(() -> {
            GameNative.nativeTouchesBegin(2, x, y);
            GameNative.nativeTouchesCancel(new int[] {2}, new float[] {x}, new float[] {y});
        });
        renderFrames(2);
        check(takeMessages().isEmpty(), "a cancelled touch on play does nothing");

        tap(3, x, y);
        renderFrames(1);
        List<Message> leaving = takeMessages();
        check(!leaving.isEmpty() && leaving.get(0).equals(message("finishFlurry", screenName(MAIN))),
              "the tap on play closes the main menu's session first: " + leaving);
        renderSeconds(1.1);
        List<Message> all = new ArrayList<>(leaving);
        all.addAll(takeMessages());
        check(containsInOrder(all, message("finishFlurry", screenName(MAIN)),
                              message("startFlurry", screenName(GAME_SELECTION))),
              "after the slide, mode selection has opened its session: " + all);
    }

    private static void aSecondSurfaceRunsNoSecondLaunch() throws Exception {
        onRenderer(() -> GameNative.nativeInit(WIDTH, HEIGHT));
        renderSeconds(1.0);
        int[] rect = new int[4];
        int copied = onRenderer(
                () -> GameNative.nativeCopyFrameRect(ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4),
                                                     rect));
        check(copied == WIDTH * HEIGHT * 4 && rect[0] == 0 && rect[1] == 0 && rect[2] == WIDTH
                      && rect[3] == HEIGHT,
              "the first rectangle copy to a new surface is the whole frame");
        List<Message> after = takeMessages();
        check(after.stream().noneMatch(m -> m.name().equals("startFlurry")),
              "a second surface runs no second launch (no screen opens again): " + after);
    }

    private static void theBackKeyFromAnotherThreadReachesTheGameOnItsThread() throws Exception {
        check(!GameNative.nativeKeyDown(82), "the menu key is left to the Java part");
        check(GameNative.nativeKeyDown(GameNative.KEY_BACK), "the back key is taken by the game");
        synchronized (messages) {
            check(messages.isEmpty(), "off the renderer thread the key waits for the next frame");
        }
        renderFrames(1);
        List<Message> back = takeMessages();
        // The main menu is built as the fade starts, so its session opens in the same frame.
        check(back.equals(List.of(message("finishFlurry", screenName(GAME_SELECTION)),
                                  message("hideAdmob", "null"),
                                  message("callLeadBoltDialog", "null"),
                                  message("startFlurry", screenName(MAIN)))),
              "the back key sends finishFlurry, hideAdmob, callLeadBoltDialog in order, then the "
                      + "main menu opens: " + back);
        renderSeconds(3.5);
        takeMessages();
    }

    private static void pauseClosesTheSessionWithAnEmptyDictionary() throws Exception {
        onRenderer(GameNative::nativeOnPause);
        List<Message> paused = takeMessages();
        check(paused.equals(List.of(message("stopSessionIfapplicationInBackGround", "{}"))),
              "pause sends stopSessionIfapplicationInBackGround with \"{}\": " + paused);
        renderSeconds(2.0);
        check(takeMessages().isEmpty(), "nothing happens while the app is in the background");
        onRenderer(GameNative::nativeOnResume);
        renderFrames(2);
        takeMessages();
    }

    private static void theDeviceInformationCallbackReachesTheGame(Path dataDir) throws Exception {
        check(serverRequests.isEmpty(), "nothing is asked of the promotion server before the answer");
        // Answered from the main thread, as the app's services would: the game runs it on its
        // own thread at the next frame.
        GameNative.nativeCallback("getInformationOfDevice", "{}");
        clearLog();
        renderFrames(1);
        check(logContains("Called from native environment"),
              "nativeCallback(\"getInformationOfDevice\", \"{}\") reached the game's callback");

        // The callback starts the catalogue download; its answer comes back through the frames,
        // the picked app's picture is fetched and saved in the writable directory.
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (System.nanoTime() < deadline && savedPromotionPictures(dataDir).isEmpty()) {
            renderFrames(1);
            Thread.sleep(5);
        }
        List<String> requests;
        synchronized (serverRequests) {
            requests = new ArrayList<>(serverRequests);
        }
        check(!requests.isEmpty() && requests.get(0).startsWith("/cpp.php?")
                      && requests.get(0).contains("platform=Android"),
              "the callback sent the catalogue request: " + requests);
        check(requests.contains("/promo.png"),
              "the catalogue answer was read and the promoted app's picture fetched: " + requests);
        check(savedPromotionPictures(dataDir).size() == 1,
              "the picture was saved in the writable directory: " + savedPromotionPictures(dataDir));
        GameNative.nativeCallback("noSuchCallback", "{}");
        renderFrames(1);
        check(logContains("no callback is registered as \"noSuchCallback\""),
              "a callback nobody registered is logged and ignored");
    }

    private static void theBackKeyOnTheMainMenuQuits() throws Exception {
        check(!onRenderer(GameNative::nativeHasEnded), "the game runs before the back key");
        check(onRenderer(() -> GameNative.nativeKeyDown(GameNative.KEY_BACK)),
              "the back key on the main menu is taken by the game");
        List<Message> quit = takeMessages();
        check(quit.equals(List.of(message("finishFlurry", screenName(MAIN)))),
              "the main menu closes its session when it quits: " + quit);
        check(onRenderer(GameNative::nativeHasEnded), "the game has ended: the activity finishes");
    }

    private static void everyMessageArrivedOnTheRendererThread() {
        check(wrongThread.isEmpty(), "every message arrived on the renderer thread: " + wrongThread);
    }

    // --- the promotion server -------------------------------------------------------------

    private static HttpServer promotionServer;
    private static final List<String> serverRequests = new ArrayList<>();

    private static void startPromotionServer() throws IOException {
        promotionServer =
                HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        String base = "http://127.0.0.1:" + promotionServer.getAddress().getPort();
        byte[] catalogue = ("<xml><list><game><name>Gear Garden</name><url>" + base
                            + "/store</url><promotext>Grow your own gears</promotext><image>"
                            + base + "/promo.png</image></game></list></xml>")
                                   .getBytes(StandardCharsets.UTF_8);
        byte[] picture = Files.readAllBytes(
                Path.of(System.getProperty("boltwick.assets", ""), "Play-Butt-1.png"));
        promotionServer.createContext("/cpp.php", exchange -> answer(exchange, catalogue));
        promotionServer.createContext("/promo.png", exchange -> answer(exchange, picture));
        promotionServer.start();
        GameNative.nativeSetPromotionServer(base);
    }

    private static void answer(HttpExchange exchange, byte[] body) throws IOException {
        synchronized (serverRequests) {
            serverRequests.add(exchange.getRequestURI().toString());
        }
        exchange.sendResponseHeaders(200, body.length);
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(body);
        }
    }

    private static List<String> savedPromotionPictures(Path dataDir) throws IOException {
        try (Stream<Path> files = Files.list(dataDir)) {
            return files.map(p -> p.getFileName().toString())
                    .filter(name -> name.matches("img([1-9][0-9]?|100)\\.png"))
                    .toList();
        }
    }

    // --- helpers --------------------------------------------------------------------------

    private static final List<Message> wrongThread = new ArrayList<>();

    private static void check(boolean ok, String what) {
        checks++;
        if (!ok) failures++;
        System.out.println((ok ? "ok     " : "FAIL - ") + what);
    }

    private static Message message(String name, String params) {
        return new Message(name, params, null);
    }

    private static String screenName(String screen) {
        return "{\"screenName\":\"" + screen + "\"}";
    }

    // Messages since the last take, without their threads (which are checked separately).
    private static List<Message> takeMessages() {
        synchronized (messages) {
            List<Message> taken = new ArrayList<>();
            for (Message m : messages) {
                if (m.thread() != rendererThread.get()) wrongThread.add(m);
                taken.add(message(m.name(), m.params()));
            }
            messages.clear();
            return taken;
        }
    }

    private static boolean containsInOrder(List<Message> list, Message... wanted) {
        int next = 0;
        for (Message m : list) {
            if (next < wanted.length && m.equals(wanted[next])) next++;
        }
        return next == wanted.length;
    }

    private static boolean logContains(String text) {
        synchronized (logLines) {
            return logLines.stream().anyMatch(line -> line.contains(text));
        }
    }

    private static void clearLog() {
        synchronized (logLines) {
            logLines.clear();
        }
    }

    private static void tap(int id, float x, float y) throws Exception {
        onRenderer(() -> {
            GameNative.nativeTouchesBegin(id, x, y);
            GameNative.nativeTouchesMove(new int[] {id}, new float[] {x + 1}, new float[] {y});
            GameNative.nativeTouchesEnd(id, x + 1, y);
        });
    }

    private static void renderFrames(int frames) throws Exception {
        onRenderer(() -> {
            for (int i = 0; i < frames; i++) GameNative.nativeRender();
        });
    }

    private static void renderSeconds(double seconds) throws Exception {
        renderFrames((int) Math.round(seconds * FRAMES_PER_SECOND));
    }

    private static void onRenderer(Runnable work) throws Exception {
        renderer.submit(work).get();
    }

    private static <T> T onRenderer(Callable<T> work) throws Exception {
        return renderer.submit(work).get();
    }

    private static BufferedImage toImage(ByteBuffer rgba) {
        BufferedImage picture = new BufferedImage(WIDTH, HEIGHT, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < HEIGHT; y++) {
            for (int x = 0; x < WIDTH; x++) {
                int i = (y * WIDTH + x) * 4;
                int r = rgba.get(i) & 0xFF;
                int g = rgba.get(i + 1) & 0xFF;
                int b = rgba.get(i + 2) & 0xFF;
                int a = rgba.get(i + 3) & 0xFF;
                picture.setRGB(x, y, (a << 24) | (r << 16) | (g << 8) | b);
            }
        }
        return picture;
    }

    private static int mostCommonOpaqueColour(File file) throws IOException {
        BufferedImage picture = ImageIO.read(file);
        if (picture == null) return 0;
        Map<Integer, Integer> counts = new HashMap<>();
        for (int y = 0; y < picture.getHeight(); y++) {
            for (int x = 0; x < picture.getWidth(); x++) {
                int argb = picture.getRGB(x, y);
                if ((argb >>> 24) == 0xFF) counts.merge(argb, 1, Integer::sum);
            }
        }
        return counts.entrySet().stream().max(Map.Entry.comparingByValue())
                .map(Map.Entry::getKey).orElse(0);
    }

    private static void deleteTree(Path root) throws IOException {
        try (Stream<Path> paths = Files.walk(root)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
    }
}
